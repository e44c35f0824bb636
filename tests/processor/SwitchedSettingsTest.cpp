// Switching a part of the chain away and back must never play back sound that is not in the
// input. Each row plays loud noise in one setting, switches away as digital silence starts (or,
// where a part keeps what it held once a crossfade away from it is over, while the noise still
// plays), switches back a second into the silence, and reads the output after the switch back: the
// silence must come out silent. A part that stopped running holds the audio of the moment it
// stopped; if it carried on from that state when it runs again, the old audio would come out.

#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int loudBlocks = 47;                         // 0.5 s of loud noise
    constexpr int silentBlocks = 141;                      // then 1.5 s of digital silence
    constexpr int switchBackBlock = loudBlocks + 94;
    constexpr int loudSamples = loudBlocks * blockSize;
    constexpr int totalSamples = (loudBlocks + silentBlocks) * blockSize;
    constexpr int switchBackAt = switchBackBlock * blockSize;

    enum class Bypass { none, processor, host };

    struct SwitchRow
    {
        const char* name;
        Settings held; // before the switch away and after the switch back
        Settings away; // from the first silent block (or awayBlocksEarly blocks before it) until the switch back
        Bypass bypassAway = Bypass::none;
        int awayBlocksEarly = 0; // the switch away comes while the noise plays, its crossfade over before the silence
    };

    Settings with (Settings settings, const Settings& more)
    {
        settings.insert (settings.end(), more.begin(), more.end());
        return settings;
    }

    std::vector<SwitchRow> switchRows()
    {
        return {
            { "4 bands -> 1 -> 4", everythingUp, { { "bandCount", 0.0f } } },
            { "4 bands -> 2 -> 4", everythingUp, { { "bandCount", 1.0f } } },
            { "1 band -> 4 -> 1", with (everythingUp, { { "bandCount", 0.0f } }), { { "bandCount", 3.0f } } },
            { "oversample4x on -> off -> on", with (everythingUp, { { "oversample4x", 1.0f } }), { { "oversample4x", 0.0f } } },
            { "oversample4x off -> on -> off", everythingUp, { { "oversample4x", 1.0f } } },
            { "lift 1 -> 0 -> 1", everythingUp, { { "lift", 0.0f } } },
            { "exciter on -> off -> on", everythingUp, { { "exciterEnabled", 0.0f } } },
            { "3 bands -> 2 (in the noise) -> 3", with (everythingUp, { { "bandCount", 2.0f } }), { { "bandCount", 1.0f } },
              Bypass::none, 10 },
            { "mode Wavefold -> Tube -> Wavefold",
              with (everythingUp, { { "satModeLow", 1.0f }, { "satModeLoMid", 1.0f }, { "satModeHiMid", 1.0f }, { "satModeHigh", 1.0f } }),
              { { "satModeLow", 0.0f }, { "satModeLoMid", 0.0f }, { "satModeHiMid", 0.0f }, { "satModeHigh", 0.0f } } },
            { "processor bypass on (fade completed) -> off", everythingUp, {}, Bypass::processor },
            { "host bypass on (fade completed) -> off", everythingUp, {}, Bypass::host },
        };
    }

    struct SwitchRun
    {
        float peakBeforeSwitchBack; // the last 0.1 s before the switch back
        float peakAfterSwitchBack;  // from the switch back to the end of the silence
    };

    SwitchRun runSwitch (const SwitchRow& row, float mix, bool inLanes)
    {
        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;

        applySettings (processor, row.held);
        setParameter (processor, "mix", mix);
        prepare (processor, fs, blockSize);

        const auto noise = signal_measure::makeNoise (2, loudSamples, 1.0f, 170);
        const auto output = runSignal (processor, 2, totalSamples, blockSize,
            [&noise] (int c, int index) { return index < loudSamples ? noise.getSample (c, index) : 0.0f; },
            [&] (int blockIndex)
            {
                if (blockIndex == loudBlocks - row.awayBlocksEarly)
                {
                    applySettings (processor, row.away);
                    processor.bypassed = row.bypassAway == Bypass::processor;
                }
                else if (blockIndex == switchBackBlock)
                {
                    applySettings (processor, row.held);
                    processor.bypassed = false;
                }
            },
            [&] (int blockIndex) { return row.bypassAway == Bypass::host && blockIndex >= loudBlocks && blockIndex < switchBackBlock; });

        const int tenthOfASecond = (int) (0.1 * fs);
        return { output.getMagnitude (switchBackAt - tenthOfASecond, tenthOfASecond),
                 output.getMagnitude (switchBackAt, totalSamples - switchBackAt) };
    }
}

// -100 dBFS.
constexpr float silenceLimit = 1.0e-5f;

TEST (SwitchedSettings, SwitchingAwayAndBackDuringSilencePlaysNothingStale)
{
    for (const auto& row : switchRows())
    {
        for (const auto mix : { 1.0f, 0.5f })
        {
            for (const bool inLanes : { true, false })
            {
                SCOPED_TRACE (testing::Message() << row.name << ", mix " << mix << (inLanes ? ", lanes" : ", band by band"));

                const auto run = runSwitch (row, mix, inLanes);

                std::printf ("  %-46s mix %.1f %-12s peak on silence after the switch back %.3g (%.1f dBFS)\n", row.name, mix,
                             inLanes ? "lanes" : "band by band", run.peakAfterSwitchBack,
                             gainToDb (juce::jmax (1.0e-15, (double) run.peakAfterSwitchBack)));

                // The chain's own tail of the loud part has died away before the switch back, so
                // whatever the output holds after it comes from the switch.
                EXPECT_LT (run.peakBeforeSwitchBack, silenceLimit);
                EXPECT_LT (run.peakAfterSwitchBack, silenceLimit);
            }
        }
    }
}
