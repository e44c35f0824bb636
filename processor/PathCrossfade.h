#pragma once

// Switches a signal between two paths without a dropout. The path switched to (the incoming one)
// may start from rest: it then first runs unheard for preRollSamples, so that its filters and
// oversamplers hold the recent input, and only then takes over linearly across the fade, while
// the path it replaces (the outgoing one) keeps running until the fade ends. An incoming path that
// was running all along (it was the outgoing one of a fade still under way, or a plain delay that
// is always kept current) takes over at once, without the pre-roll. A switch back during a fade
// reverses it from where it stands.
//
// The gains are plain control values computed from whole-sample counts, so every caller that asks
// for the gain of a sample gets the same float.
//
// Real-time rules: plain values; nothing allocates, locks or waits.
class PathCrossfade
{
public:
    // Sets the fade length for the sample rate and brings the fade to rest (no switch under way).
    void prepare (double sampleRate) noexcept;

    // No switch under way: the incoming path alone is heard.
    void settle() noexcept { position = fadeLength; }

    // A switch to the other path. incomingIsCurrent tells whether the path switched to ran in the
    // previous block (then it needs no pre-roll). During a fade this reverses the fade: the outgoing
    // path, which has kept running, comes back from the gain it has.
    void start (bool incomingIsCurrent) noexcept;

    // True while both paths run: during the pre-roll and the fade.
    bool isFading() const noexcept { return position < fadeLength; }

    // The incoming path's gain for sample i of the current block, 0..1; the outgoing path's is
    // 1 minus it.
    float incomingGain (int sampleInBlock) const noexcept;

    // The gain of the incoming path, or of the outgoing one, for sample i of the current block.
    float gainOf (bool incomingPath, int sampleInBlock) const noexcept
    {
        const auto g = incomingGain (sampleInBlock);
        return incomingPath ? g : 1.0f - g;
    }

    // Moves the fade on by a block of numSamples.
    void advance (int numSamples) noexcept;

    // Mixes the other path's output into samples, which hold one path's output, with the gains of
    // the current block: samplesIncoming tells whether samples hold the incoming path. Both step
    // by stride (1 for a channel of its own, the lane count for a lane of interleaved frames).
    void blendInto (float* samples, const float* other, int numSamples, bool samplesIncoming, int stride = 1) const noexcept;

    // outgoing x (1 - gain) + incoming x gain: the blend both paths are mixed with.
    static float blend (float outgoing, float incoming, float incomingGain) noexcept
    {
        return outgoing * (1.0f - incomingGain) + incoming * incomingGain;
    }

    // The fade after the pre-roll, and the pre-roll itself. The stages' oversamplers and filters,
    // started from rest, follow a running copy to within about 0.5 % after 32 samples.
    static constexpr double fadeSeconds = 0.005;
    static constexpr int preRollSamples = 32;

    int getFadeLength() const noexcept { return fadeLength; }

private:
    int fadeLength = 1;
    int position = 1; // samples into the fade; negative during the pre-roll; fadeLength at rest
};
