#include "ChainTestSupport.h"

#include <limits>

using namespace chaintest;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // The published values and driver counters a block may change.
    struct Observed
    {
        float inputLevel, outputLevel, cpuLoadPercent, harmonicActivity;
        int bandCountIndex;
        std::int64_t hopCounter;
        int fifoIndex;

        bool operator== (const Observed& o) const
        {
            return inputLevel == o.inputLevel && outputLevel == o.outputLevel && cpuLoadPercent == o.cpuLoadPercent
                && harmonicActivity == o.harmonicActivity && bandCountIndex == o.bandCountIndex
                && hopCounter == o.hopCounter && fifoIndex == o.fifoIndex;
        }
    };

    Observed observe (const TolvaneAudioProcessor& p)
    {
        return { p.inputLevel.load(), p.outputLevel.load(), p.cpuLoadPercent.load(), p.harmonicActivity.load(),
                 p.bandCountIndex.load(), p.analysisHopCounter, p.analyser.fifoIndex };
    }

    // 3 x the RMS of a buffer's first channels, limited to 1, in double precision.
    double meterFormula (const juce::AudioBuffer<float>& buffer, int numChannels)
    {
        double sum = 0.0;

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                sum += (double) buffer.getSample (c, s) * buffer.getSample (c, s);

        return juce::jmin (1.0, 3.0 * std::sqrt (sum / (numChannels * buffer.getNumSamples())));
    }

    juce::AudioBuffer<float> noiseBlock (int numSamples, float amplitude, int seed)
    {
        return signal_measure::makeNoise (2, numSamples, amplitude, seed);
    }

    struct LatencyListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyNotifications;
        }

        int latencyNotifications = 0;
    };
}

TEST (BlockDriver, BlocksWithoutSamplesOrChannelsChangeNothing)
{
    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 512);

    auto noise = noiseBlock (512, 0.5f, 1);
    process (processor, noise);
    auto more = noiseBlock (300, 0.5f, 2);
    process (processor, more);

    // A pending band-count change must not be taken over by an empty block either.
    setParameter (processor, "bandCount", 3.0f);
    const auto before = observe (processor);
    ASSERT_GT (before.inputLevel, 0.0f);
    ASSERT_GT (before.cpuLoadPercent, 0.0f);

    juce::AudioBuffer<float> noSamples (2, 0);
    process (processor, noSamples);
    EXPECT_TRUE (observe (processor) == before);

    juce::AudioBuffer<float> noChannels (0, 512);
    process (processor, noChannels);
    EXPECT_TRUE (observe (processor) == before);

    auto next = noiseBlock (64, 0.5f, 3);
    process (processor, next);
    EXPECT_EQ (processor.bandCountIndex.load(), 3);
}

TEST (BlockDriver, BandCountConversion)
{
    struct Case
    {
        float plain;
        int index;
    };

    const Case cases[] = {
        { 0.0f, 0 }, { 0.74f, 0 }, { 0.75f, 1 }, { 1.0f, 1 }, { 1.74f, 1 }, { 1.75f, 2 }, { 2.0f, 2 },
        { 2.74f, 2 }, { 2.75f, 3 }, { 3.0f, 3 }, { 7.5f, 3 }, { 1.0e30f, 3 }, { infinity, 3 },
        { -0.2f, 0 }, { -1.0f, 0 }, { -7.5f, 0 }, { -infinity, 0 }, { notANumber, 0 },
    };

    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 64);
    auto* bandCount = processor.parameterValues[ParamPos::bandCount];

    for (const auto& c : cases)
    {
        // The driver reads the live value as it stands, so write it directly: the parameter
        // itself would snap it to its 0..3 grid first.
        bandCount->store (c.plain);
        auto block = noiseBlock (64, 0.1f, 4);
        process (processor, block);
        EXPECT_EQ (processor.bandCountIndex.load(), c.index) << c.plain;
    }
}

TEST (BlockDriver, AnalysisStepSchedule)
{
    struct Case
    {
        int blockSize;
        int numBlocks;
    };

    for (const auto c : { Case { 100, 80 }, Case { 64, 80 }, Case { 512, 12 }, Case { 300, 12 } })
    {
        SCOPED_TRACE (c.blockSize);

        TolvaneAudioProcessor processor;
        prepare (processor, 48000.0, c.blockSize);

        float previousActivity = processor.harmonicActivity.load();
        std::vector<int> steps;
        bool sawLevel = false;

        for (int k = 1; k <= c.numBlocks; ++k)
        {
            // A new lift in every block: harmonicActivity = lift x level changes only in steps.
            const auto lift = 0.2f + 0.007f * (float) k;
            setParameter (processor, "lift", lift);
            auto block = noiseBlock (c.blockSize, 0.5f, k);
            process (processor, block);

            // With blocks of 256 samples or fewer a step comes whenever the running sample count
            // passes a multiple of 256; longer blocks are each a step and keep the excess.
            const bool expectStep = c.blockSize <= 256 ? (k * c.blockSize) / 256 > ((k - 1) * c.blockSize) / 256 : true;
            const std::int64_t expectedCounter = c.blockSize <= 256 ? (k * c.blockSize) % 256 : (std::int64_t) k * (c.blockSize - 256);

            EXPECT_EQ (processor.analysisHopCounter, expectedCounter) << "block " << k;

            const auto activity = processor.harmonicActivity.load();

            if (expectStep)
            {
                steps.push_back (k);
                EXPECT_EQ (activity, plainValue (processor, "lift") * processor.analyser.snapshot.level) << "block " << k;
                sawLevel = sawLevel || processor.analyser.snapshot.level > 0.0f;
            }
            else
            {
                EXPECT_EQ (activity, previousActivity) << "block " << k;
            }

            previousActivity = activity;
        }

        EXPECT_TRUE (sawLevel);

        if (c.blockSize == 100)
        {
            ASSERT_GE (steps.size(), 3u);
            EXPECT_EQ (std::vector<int> (steps.begin(), steps.begin() + 3), std::vector<int> ({ 3, 6, 8 }));
        }
    }
}

TEST (BlockDriver, NonFiniteSamplesNeverReachTheOutputOrTheMeters)
{
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "processed");

        TolvaneAudioProcessor processor;
        setParameter (processor, "lift", 1.0f);
        setParameter (processor, "character", 1.0f);
        setParameter (processor, "bandCount", 3.0f);
        processor.bypassed = bypass; // on from the start: no crossfade
        prepare (processor, 48000.0, 256);

        // Bypassed, the output is the cleaned input delayed by the reported latency.
        const int latency = processor.getLatencySamples();
        juce::AudioBuffer<float> cleanSoFar (2, 8 * 256);

        for (int k = 0; k < 8; ++k)
        {
            auto block = noiseBlock (256, 0.5f, 10 + k);
            auto clean = block;

            for (const int s : { 0, 17, 100, 255 })
            {
                block.setSample (0, s, (s % 2 == 0) ? notANumber : infinity);
                block.setSample (1, s, (s % 2 == 0) ? -infinity : notANumber);
                clean.setSample (0, s, 0.0f);
                clean.setSample (1, s, 0.0f);
            }

            for (int c = 0; c < 2; ++c)
                cleanSoFar.copyFrom (c, k * 256, clean, c, 0, 256);

            process (processor, block);

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 256; ++s)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, s))) << c << " " << s;

            EXPECT_NEAR (processor.inputLevel.load(), meterFormula (clean, 2), 1.0e-5);
            EXPECT_NEAR (processor.outputLevel.load(), meterFormula (block, 2), 1.0e-5);

            if (bypass)
            {
                const auto delayed = signal_measure::delayedBy (cleanSoFar, latency);
                juce::AudioBuffer<float> expected (2, 256);

                for (int c = 0; c < 2; ++c)
                    expected.copyFrom (c, 0, delayed, c, k * 256, 256);

                ASSERT_TRUE (identicalSamples (block, expected)) << "block " << k;
            }
        }
    }
}

TEST (BlockDriver, BypassFadesToTheInputDelayedByTheLatencyAndStillMeters)
{
    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 480);
    const int latency = processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    // A sine of peak 0.1 running across the blocks, 10 whole periods per block.
    const auto sineAt = [wave = sine (0.1, 1000.0, 48000.0)] (int index) { return wave (0, index); };
    int position = 0;
    const auto nextBlock = [&]
    {
        juce::AudioBuffer<float> block (2, 480);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                block.setSample (c, s, sineAt (position + s));

        position += 480;
        return block;
    };

    auto warmUp = nextBlock();
    process (processor, warmUp);

    // The first bypassed block is the 10 ms crossfade (480 samples at 48 kHz); the chain still
    // runs in it.
    processor.bypassed = true;
    auto fade = nextBlock();
    process (processor, fade);

    const auto activity = processor.harmonicActivity.load();
    const auto hops = processor.analysisHopCounter;

    for (int k = 0; k < 3; ++k)
    {
        auto block = nextBlock();
        const int first = position - 480;
        process (processor, block);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                ASSERT_EQ (block.getSample (c, s), sineAt (first + s - latency)) << c << " " << s;

        EXPECT_NEAR (processor.inputLevel.load(), 0.3 / std::sqrt (2.0), 1.0e-5);
        EXPECT_NEAR (processor.outputLevel.load(), 0.3 / std::sqrt (2.0), 1.0e-5);
        EXPECT_EQ (processor.harmonicActivity.load(), activity);
        EXPECT_EQ (processor.analysisHopCounter, hops);
    }
}

TEST (BlockDriver, MetersShowThreeTimesTheRmsLimitedToOne)
{
    TolvaneAudioProcessor processor;
    prepare (processor, 48000.0, 480);

    // Full scale: 3 x 0.7071 shows 1 on both sides.
    auto block = signal_measure::makeSine (2, 480, 1000.0, 1.0, 48000.0);

    process (processor, block);
    EXPECT_EQ (processor.inputLevel.load(), 1.0f);
    EXPECT_NEAR (processor.outputLevel.load(), meterFormula (block, 2), 1.0e-5);
    EXPECT_GT (processor.outputLevel.load(), 0.0f);

    // Quiet noise: both meters follow the formula below the limit.
    auto quiet = noiseBlock (480, 0.05f, 9);
    const auto input = quiet;
    process (processor, quiet);
    EXPECT_NEAR (processor.inputLevel.load(), meterFormula (input, 2), 1.0e-6);
    EXPECT_NEAR (processor.outputLevel.load(), meterFormula (quiet, 2), 1.0e-6);
    EXPECT_LT (processor.inputLevel.load(), 1.0f);

    // The load is measured in every processed block.
    EXPECT_GT (processor.cpuLoadPercent.load(), 0.0f);
    EXPECT_TRUE (std::isfinite (processor.cpuLoadPercent.load()));
}

TEST (BlockDriver, SaturatedBassStaysUnderTheCeiling)
{
    // Square waves of low notes driven hard through the saturation at full lift: whatever the
    // bands do to them (their DC blockers tilt the flat tops), the output never passes the ceiling.
    constexpr double fs = 48000.0;
    constexpr int total = 48000;

    for (double frequency : { 20.0, 30.0, 60.0 })
    {
        for (double amplitude : { 0.5, 2.0 })
        {
            SCOPED_TRACE (testing::Message() << frequency << " Hz, amplitude " << amplitude);

            TolvaneAudioProcessor processor;
            setParameter (processor, "lift", 1.0f);
            setParameter (processor, "character", 1.0f);
            setParameter (processor, "satDriveLow", 1.0f);
            prepare (processor, fs, 512);

            const auto output = runSignal (processor, 2, total, 512, [=] (int, int index)
            {
                return (float) (std::sin (2.0 * pi * frequency * index / fs) >= 0.0 ? amplitude : -amplitude);
            });

            const auto ceiling = dbToGain (plainValue (processor, "outputCeiling"));

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_LE (output.getMagnitude (channel, 0, total), ceiling);
        }
    }
}

TEST (BlockDriver, OutputCeilingWithTheStagesOff)
{
    struct Case
    {
        float ceilingDb;
        float input;
        float expected;
    };

    const Case cases[] = {
        { -0.3f, 1.0f, 0.74962f }, { -0.3f, 0.5f, 0.45967f }, { -0.3f, 2.0f, 0.93579f },
        { -0.3f, -1.0f, -0.74962f }, { -0.3f, 40.0f, 0.96605f },
        { -12.0f, 1.0f, 0.25102f }, { -0.1f, 1.0f, 0.75764f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ceilingDb << " dB, input " << c.input);

        TolvaneAudioProcessor processor;
        switchStagesOff (processor);
        setParameter (processor, "outputCeiling", c.ceilingDb);
        prepare (processor, 48000.0, 256);

        const auto output = runSignal (processor, 2, 1024, 256, [&] (int, int) { return c.input; });

        EXPECT_NEAR (output.getSample (0, 1023), c.expected, 1.0e-5f);
        EXPECT_NEAR (output.getSample (1, 1023), ceilingOf (c.input, plainValue (processor, "outputCeiling")), 1.0e-5);
    }

    // Values outside the parameter's range are held to -12 .. -0.1 dB.
    for (const auto& [stored, limit] : { std::pair { -40.0f, -12.0f }, std::pair { 3.0f, -0.1f } })
    {
        TolvaneAudioProcessor processor;
        switchStagesOff (processor);
        prepare (processor, 48000.0, 256);
        processor.parameterValues[ParamPos::outputCeiling]->store (stored);

        const auto output = runSignal (processor, 2, 1024, 256, [] (int, int) { return 1.0f; });
        EXPECT_NEAR (output.getSample (0, 1023), ceilingOf (1.0, limit), 1.0e-5) << stored;
    }
}

TEST (BlockDriver, MixBlendsTheProcessedSignalWithTheDelayedPhasedInput)
{
    constexpr int blockSize = 256;

    TolvaneAudioProcessor wet, blended, dry;
    setParameter (blended, "mix", 0.25f);
    setParameter (dry, "mix", 0.0f);

    for (auto* p : { &wet, &blended, &dry })
    {
        setParameter (*p, "lift", 1.0f);
        setParameter (*p, "character", 0.6f);
        setParameter (*p, "bandCount", 2.0f);
        prepare (*p, 48000.0, blockSize);
    }

    // The dry side is the cleaned input delayed by the latency with the phase of the three-band
    // split, its magnitude flat.
    juce::AudioBuffer<float> cleanInput (2, 12 * blockSize);
    juce::AudioBuffer<float> dryOutput (2, 12 * blockSize);


    for (int k = 0; k < 12; ++k)
    {
        auto input = noiseBlock (blockSize, 0.8f, 100 + k);
        input.setSample (0, 3, notANumber);
        auto clean = input;
        clean.setSample (0, 3, 0.0f);

        auto wetBlock = input, blendedBlock = input, dryBlock = input;
        process (wet, wetBlock);
        process (blended, blendedBlock);
        process (dry, dryBlock);

        const auto mix = plainValue (blended, "mix");

        for (int c = 0; c < 2; ++c)
        {
            cleanInput.copyFrom (c, k * blockSize, clean, c, 0, blockSize);
            dryOutput.copyFrom (c, k * blockSize, dryBlock, c, 0, blockSize);

            for (int s = 0; s < blockSize; ++s)
            {
                const auto d = dryBlock.getSample (c, s);
                ASSERT_NEAR (blendedBlock.getSample (c, s), (wetBlock.getSample (c, s) - d) * mix + d, 1.0e-6f);
            }
        }
    }

    const auto expectedDry = signal_measure::delayedThroughSplitPhase (cleanInput, dry.getLatencySamples(), 3, 48000.0);
    EXPECT_LT (signal_measure::largestDifference (dryOutput, expectedDry), 3.0e-5f);
}

TEST (BlockDriver, ProcessBlockBeforePrepareLeavesTheBufferAlone)
{
    TolvaneAudioProcessor processor;
    auto block = noiseBlock (128, 0.5f, 11);
    const auto input = block;

    process (processor, block);

    ASSERT_TRUE (identicalSamples (block, input));

    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
}

TEST (BlockDriver, EveryPathArrivesAfterTheReportedLatency)
{
    // Noise goes in; wherever it correlates most with the output is where the chain delays it.
    // Each row switches a different set of stages on; the output must arrive after the latency
    // the host is told (within one sample: the filters add fractions), whichever stages run.
    struct Row { float lift; bool oversample; bool exciter; int bands; float mix; bool bypass; };
    std::vector<Row> rows;

    for (const float lift : { 0.0f, 0.5f })
        for (const bool oversample : { false, true })
            for (const bool exciter : { false, true })
                for (const int bands : { 1, 2, 3, 4 })
                    for (const float mix : { 1.0f, 0.5f, 0.0f })
                        rows.push_back ({ lift, oversample, exciter, bands, mix, false });

    for (const int bands : { 1, 4 })
        rows.push_back ({ 0.5f, false, true, bands, 1.0f, true });

    constexpr int blockSize = 256, length = 16 * blockSize;
    const auto noise = noiseBlock (length, 0.1f, 77);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "lift " << row.lift << ", 16x " << row.oversample << ", exciter "
                                         << row.exciter << ", " << row.bands << " bands, mix " << row.mix
                                         << (row.bypass ? ", bypassed" : ""));

        TolvaneAudioProcessor processor;
        setParameter (processor, "lift", row.lift);
        setParameter (processor, "oversample4x", row.oversample ? 1.0f : 0.0f);
        setParameter (processor, "exciterEnabled", row.exciter ? 1.0f : 0.0f);
        setParameter (processor, "exciterAmount", 1.0f);
        setParameter (processor, "character", row.exciter ? 0.8f : 0.0f);
        setParameter (processor, "bandCount", (float) (row.bands - 1));
        setParameter (processor, "mix", row.mix);
        processor.bypassed = row.bypass;
        prepare (processor, 48000.0, blockSize);

        // JUCE 7.0.5's half-band polyphase IIR oversamplers with integer latency: 6 whole host
        // samples for the 16x saturation path and 6 for the exciter's 4x one.
        EXPECT_EQ (processor.getLatencySamples(), 12);
        EXPECT_EQ (processor.bands[0].saturation.useHighOversampling, row.oversample);

        const auto output = runSignal (processor, 2, length, blockSize, [&] (int c, int s) { return noise.getSample (c, s); });

        if (row.exciter && row.lift > 0.0f && ! row.bypass)
        {
            ASSERT_GT (processor.bands[0].ramps[RampSlot::ExciterAmount].current(), 0.001f); // it did act
        }

        // The band split's own phase is not a delay: the input through that phase is what the
        // output is compared with (exact for up to two bands; the three- and four-band sums are
        // close to it). Bypass plays the input itself.
        const auto reference = signal_measure::delayedThroughSplitPhase (noise, 0, row.bypass ? 1 : row.bands, 48000.0);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (signal_measure::lagOfPeakCorrelation (reference, output, channel, 48), processor.getLatencySamples(), 1);
    }

    // Switching the path during playback changes the path, not the reported latency.
    for (const float oversample : { 0.0f, 1.0f })
    {
        TolvaneAudioProcessor processor;
        setParameter (processor, "oversample4x", oversample);
        prepare (processor, 48000.0, 512);
        const auto latency = processor.getLatencySamples();

        setParameter (processor, "oversample4x", 1.0f - oversample);
        auto block = noiseBlock (512, 0.3f, 12);
        process (processor, block);

        EXPECT_EQ (processor.getLatencySamples(), latency);

        for (const auto& b : processor.bands)
            EXPECT_EQ (b.saturation.useHighOversampling, oversample < 0.5f);
    }
}

TEST (BlockDriver, PreparingAtAnyRateKeepsTheLatencyKnownFromTheStartAndDoesNotNotifyTheHost)
{
    TolvaneAudioProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    const auto latency = processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    for (const double rate : { 48000.0, 48000.0, 44100.0, 96000.0, 192000.0 })
    {
        prepare (processor, rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
        processor.releaseResources();
    }

    EXPECT_EQ (listener.latencyNotifications, 0);

    processor.removeListener (&listener);
}

TEST (BlockDriver, LiftAtOrBelowOneThousandthSwitchesEveryStageOff)
{
    // With the exciter switched on and a strong drive, lift 0.001 must sound exactly like lift 0,
    // while the next step up runs the stages.
    const auto run = [] (float lift)
    {
        TolvaneAudioProcessor processor;
        setParameter (processor, "lift", lift);
        setParameter (processor, "character", 1.0f);
        setParameter (processor, "exciterEnabled", 1.0f);
        setParameter (processor, "exciterAmount", 1.0f);
        setParameter (processor, "bandCount", 1.0f);
        prepare (processor, 48000.0, 256);
        const auto noise = noiseBlock (4096, 0.5f, 21);
        return runSignal (processor, 2, 4096, 256, [&] (int c, int s) { return noise.getSample (c, s); });
    };

    const auto off = run (0.0f);
    const auto atThreshold = run (0.001f);
    const auto above = run (0.002f);

    EXPECT_EQ (signal_measure::largestDifference (atThreshold, off), 0.0f);
    EXPECT_GT (signal_measure::largestDifference (above, off), 1.0e-3f);
}

TEST (BlockDriver, OnlyActiveBandsGetTargetsAndAdvance)
{
    TolvaneAudioProcessor processor;
    setParameter (processor, "lift", 1.0f);
    setParameter (processor, "character", 1.0f);
    setParameter (processor, "bandCount", 1.0f);
    prepare (processor, 48000.0, 512);

    const auto noise = noiseBlock (8192, 0.5f, 22);
    runSignal (processor, 2, 8192, 512, [&] (int c, int s) { return noise.getSample (c, s); });

    for (size_t b = 0; b < 4; ++b)
    {
        SCOPED_TRACE (b);
        const auto& ramps = processor.bands[b].ramps;
        const bool active = b < 2;

        // Active bands took the drive target and the band's reduction; inactive ones rest at 0.
        EXPECT_EQ (ramps[RampSlot::Drive].target() > 0.0f, active);
        EXPECT_EQ (ramps[RampSlot::Drive].current() > 0.0f, active);
        EXPECT_EQ (ramps[RampSlot::HarmonicReduction].current(),
                   active ? plainValue (processor, juce::String ("satHarmRed") + bandSuffixes[b]) : 0.0f);
    }
}

TEST (BlockDriver, AbsurdlyLargeSamplesCannotSilenceTheChain)
{
    // A finite sample near the float limit would overflow the filters' state into NaN and keep
    // the output silent for good; the input cleaning treats such samples like infinities.
    for (const float huge : { 3.0e38f, -1.0e30f, 1.0e11f })
    {
        SCOPED_TRACE (huge);

        TolvaneAudioProcessor processor;
        setParameter (processor, "lift", 1.0f);
        setParameter (processor, "bandCount", 3.0f);
        setParameter (processor, "preEqBellGain", 12.0f);
        prepare (processor, 48000.0, 256);

        auto spoiled = noiseBlock (256, 0.5f, 3);
        spoiled.setSample (0, 100, huge);
        spoiled.setSample (1, 101, huge);
        auto clean = spoiled;
        clean.setSample (0, 100, 0.0f);
        clean.setSample (1, 101, 0.0f);

        process (processor, spoiled);
        EXPECT_NEAR (processor.inputLevel.load(), meterFormula (clean, 2), 1.0e-5);

        // Later blocks of ordinary audio come out as audio again.
        for (int k = 0; k < 40; ++k)
        {
            auto block = noiseBlock (256, 0.25f, 20 + k);
            process (processor, block);
        }

        EXPECT_GT (processor.outputLevel.load(), 0.05f);
    }

    // Loud but plausible material (far above full scale) still passes into the chain.
    TolvaneAudioProcessor processor;
    setParameter (processor, "lift", 0.0f);
    setParameter (processor, "mix", 0.0f);
    prepare (processor, 48000.0, 64);
    auto loud = noiseBlock (64, 1.0e6f, 5);
    const auto expected = signal_measure::delayedBy (loud, processor.getLatencySamples());
    process (processor, loud);

    ASSERT_TRUE (identicalSamples (loud, expected));
}

TEST (BlockDriver, SampleRatesThatAreNotPositiveNumbersRunSafely)
{
    // No host should announce such a rate; the chain must still run, finite, without reading
    // outside its buffers: the rate is taken as 44100 Hz for every design.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (rate);

        TolvaneAudioProcessor processor;
        setParameter (processor, "lift", 1.0f);
        setParameter (processor, "bandCount", 3.0f);
        setParameter (processor, "exciterEnabled", 1.0f);
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);

        EXPECT_EQ (processor.sampleRate.load(), 44100.0);
        EXPECT_EQ (processor.analyser.analysisBandEdges, SpectrumAnalyser::computeBandEdges (44100.0));

        for (int k = 0; k < 12; ++k)
        {
            auto block = noiseBlock (256, 0.5f, 30 + k);
            process (processor, block);

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 256; ++s)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, s))) << k << " " << c << " " << s;
        }

        EXPECT_GT (processor.outputLevel.load(), 0.0f);
        EXPECT_TRUE (std::isfinite (processor.cpuLoadPercent.load()));
    }

    // The band edges of a rate that is not a number stay within the spectrum.
    for (const auto edge : SpectrumAnalyser::computeBandEdges (std::numeric_limits<double>::quiet_NaN()))
    {
        EXPECT_GE (edge, 1);
        EXPECT_LE (edge, 512);
    }
}
