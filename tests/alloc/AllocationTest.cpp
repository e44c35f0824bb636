// Counts every heap allocation and free made on the calling thread while counting is switched
// on: the global operator new/delete family is replaced, and so are the C allocator entry points
// (the framework's HeapBlock and Array storage use malloc, calloc and realloc directly). All of
// them forward to glibc's own allocator.

#include "ChainTestSupport.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

// clang leaves sized deallocation off by default, and then <new> declares no sized operator
// delete; the replacements below are declared here for it.
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;
    thread_local long frees = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }

    void noteFree (void* p) noexcept
    {
        if (counting && p != nullptr)
            ++frees;
    }

    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();

        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        noteFree (p);
        __libc_free (p);
    }

    // Where a test's own allocations leave their pointers: a compiler may remove a malloc and
    // free (or a new and delete) whose pointer is not used otherwise, and clang does.
    void* volatile escaped = nullptr;

    // Counts what one call makes on this thread.
    struct Counts
    {
        long allocations = 0, frees = 0;

        Counts& operator+= (const Counts& other) noexcept
        {
            allocations += other.allocations;
            frees += other.frees;
            return *this;
        }
    };

    template <typename Function>
    Counts countDuring (Function&& function)
    {
        const auto allocationsBefore = allocations, freesBefore = frees;
        counting = true;
        function();
        counting = false;
        return { allocations - allocationsBefore, frees - freesBefore };
    }
}

extern "C"
{
    void* malloc (size_t size) { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size) { noteAllocation(); return __libc_realloc (p, size); }
    void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void* memalign (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
    void free (void* p) { release (p); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

//==================================================================================================
using namespace chaintest;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;

    // Every stage running: the worst case, with the high band folding and a pre-emphasis bell.
    void setAllStagesRunning (TolvaneAudioProcessor& processor)
    {
        processor_settings::setWorstCase (processor);
        setParameter (processor, "satModeHigh", 1.0f);
        setParameter (processor, "preEqBellGain", 3.0f);
    }

    struct Noise
    {
        juce::Random random { 42 };
        juce::AudioBuffer<float> block { 2, blockSize };

        juce::AudioBuffer<float>& next()
        {
            signal_measure::fillNoise (block, 0.7f, random);
            return block;
        }
    };

    // A prepared processor with every stage running after the given number of warm-up blocks.
    struct RunningProcessor
    {
        explicit RunningProcessor (int warmUpBlocks)
        {
            setAllStagesRunning (processor);
            prepare (processor, fs, blockSize);
            process (warmUpBlocks);
        }

        void process (int numBlocks)
        {
            for (int k = 0; k < numBlocks; ++k)
                processor.processBlock (noise.next(), midi);
        }

        TolvaneAudioProcessor processor;
        Noise noise;
        juce::MidiBuffer midi;
    };
}

TEST (Allocations, CounterSeesAllocationsOnThisThread)
{
    const auto counts = countDuring ([]
    {
        auto* p = std::malloc (16);
        escaped = p;
        std::free (p);
        auto* q = new int (3);
        escaped = q;
        delete q;
        juce::HeapBlock<float> block (64);
        juce::Array<int> array;
        array.add (1);
    });

    EXPECT_EQ (counts.allocations, 4);
    EXPECT_EQ (counts.frees, 4);
}

TEST (Allocations, ProcessBlockAllocatesNothingInSteadyState)
{
    // Warm-up: the ramps reach their first targets and every stage has run.
    RunningProcessor running (200);
    const auto& processor = running.processor;

    const auto counts = countDuring ([&] { running.process (400); });

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);

    // Every stage of every band was running: the 16x path, the exciter, a moving tilt.
    EXPECT_EQ (processor.bandCountIndex.load(), 3);

    for (const auto& band : processor.bands)
    {
        EXPECT_EQ (band.saturation.cachedRateMultiplier, 4);
        EXPECT_GT (band.ramps[RampSlot::Drive].current(), 0.0f);
        EXPECT_GT (band.ramps[RampSlot::ExciterAmount].current(), 0.001f);
        EXPECT_EQ (band.ramps[RampSlot::ExciterOn].current(), 1.0f);
        EXPECT_TRUE (std::isfinite (band.tilt.cachedTiltDb));
    }
}

TEST (Allocations, SettingChangesRedesignWithoutAllocating)
{
    RunningProcessor running (50);

    struct Change
    {
        const char* id;
        float value;
    };

    // Equaliser (each change glides over the next 20 ms), ceiling, crossover, oversampling path,
    // tilt, drive and harmonic-reduction changes, and the crossfades, glides and ramps that
    // switches and moves start (bands starting anew, both oversampling paths at once, lift's gate
    // both ways, band gains).
    const Change changes[] = {
        { "preEqLowShelfGain", 6.0f }, { "postEqBellFreq", 3000.0f }, { "preEqHighShelfFreq", 15000.0f },
        { "postEqBellQ", 6.0f }, { "outputCeiling", -9.0f }, { "bandCount", 1.0f }, { "bandCount", 3.0f },
        { "oversample4x", 0.0f }, { "tiltAmount", 1.0f }, { "satDriveLow", 1.0f }, { "satHarmRedLoMid", 0.1f },
        { "satModeLoMid", 0.9f }, { "character", -1.0f }, { "exciterEnabled", 0.0f }, { "exciterEnabled", 1.0f },
        { "lift", 0.0f }, { "lift", 1.0f }, { "bandGainHiMid", -5.0f }, { "oversample4x", 1.0f },
    };

    for (const auto& change : changes)
    {
        setParameter (running.processor, change.id, change.value);

        const auto counts = countDuring ([&] { running.process (10); });

        EXPECT_EQ (counts.allocations, 0) << change.id;
        EXPECT_EQ (counts.frees, 0) << change.id;
    }

    // A bypass that completes, and the chain starting anew when it is lifted.
    for (const bool bypass : { true, false })
    {
        running.processor.bypassed = bypass;

        const auto counts = countDuring ([&] { running.process (10); });

        EXPECT_EQ (counts.allocations, 0) << "bypass " << bypass;
        EXPECT_EQ (counts.frees, 0) << "bypass " << bypass;
    }
}

TEST (Allocations, AutomatedEqualisersAndCeilingAllocateNothing)
{
    // Every equaliser value and the ceiling move in every block, in blocks of changing length, so
    // the equalisers glide throughout and new glides start in the middle of old ones.
    RunningProcessor running (50);
    auto& processor = running.processor;
    juce::Random random (77);
    Counts total;

    for (int k = 0; k < 200; ++k)
    {
        for (int position = ParamPos::preEq; position <= ParamPos::outputCeiling; ++position)
            processor.valueTreeState.getParameter (parameterIdsByPosition[(size_t) position])
                ->setValueNotifyingHost (random.nextFloat());

        const auto n = 1 + random.nextInt (blockSize);
        juce::AudioBuffer<float> part (running.noise.next().getArrayOfWritePointers(), 2, n);
        total += countDuring ([&] { processor.processBlock (part, running.midi); });
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.frees, 0);
    EXPECT_TRUE (processor.preEmphasis.isGliding() || processor.postEmphasis.isGliding());
}

TEST (Allocations, CurveAndBandCountCrossfadesAllocateNothing)
{
    // Curve changes on the path in use and band-count changes every few blocks, in blocks of
    // changing length, so crossfades start, turn round, wait for each other and overlap.
    for (const bool inLanes : { true, false })
    {
        SCOPED_TRACE (inLanes ? "lanes" : "band by band");
        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;
        setAllStagesRunning (processor);
        setParameter (processor, "oversample4x", 0.0f);
        prepare (processor, fs, blockSize);

        Noise noise;
        juce::MidiBuffer midi;

        for (int k = 0; k < 50; ++k)
            processor.processBlock (noise.next(), midi);

        juce::Random random (23);
        Counts total;
        bool sawCurveFade = false, sawSplitFade = false;

        for (int k = 0; k < 300; ++k)
        {
            if (k % 3 == 0)
                setParameter (processor, "bandCount", (float) random.nextInt (4));

            if (k % 2 == 0)
                setParameter (processor, juce::String ("satMode") + bandSuffixes[(size_t) random.nextInt (4)],
                              0.8f * random.nextFloat()); // Tube to Diode: the 4x path

            const auto n = 1 + random.nextInt (blockSize);
            juce::AudioBuffer<float> part (noise.next().getArrayOfWritePointers(), 2, n);
            total += countDuring ([&] { processor.processBlock (part, midi); });

            for (const auto& band : processor.bands)
            {
                sawCurveFade = sawCurveFade || band.saturation.curveFades (false);
                sawSplitFade = sawSplitFade || band.getSplitRole() != BandProcessor::SplitRole::steady;
            }
        }

        EXPECT_EQ (total.allocations, 0);
        EXPECT_EQ (total.frees, 0);
        EXPECT_TRUE (sawCurveFade);
        EXPECT_TRUE (sawSplitFade);
    }
}

TEST (Allocations, EveryContinuousControlMovingAllocatesNothing)
{
    // The band gains, ceiling, mix, lift (above its gate), character, every band's drive and
    // harmonic reduction, tilt and exciter amount move in every block, in blocks of changing
    // length, so the ramps, the gain, ceiling and mix moves and the shelves' glides run throughout
    // and new moves start in the middle of old ones.
    RunningProcessor running (50);
    auto& processor = running.processor;
    juce::Random random (78);
    Counts total;
    bool rampsMoved = false, gainsMoved = false;

    std::vector<juce::String> ids { "lift", "character", "mix", "tiltAmount", "exciterAmount", "outputCeiling" };

    for (const auto* suffix : bandSuffixes)
        for (const juce::String prefix : { "satDrive", "satHarmRed", "bandGain" })
            ids.push_back (prefix + suffix);

    for (int k = 0; k < 300; ++k)
    {
        for (const auto& id : ids)
            processor.valueTreeState.getParameter (id)->setValueNotifyingHost (id == "lift" ? 0.2f + 0.8f * random.nextFloat()
                                                                                           : random.nextFloat());

        const auto n = 1 + random.nextInt (blockSize);
        juce::AudioBuffer<float> part (running.noise.next().getArrayOfWritePointers(), 2, n);
        total += countDuring ([&] { processor.processBlock (part, running.midi); });

        for (const auto& band : processor.bands)
        {
            rampsMoved = rampsMoved || (band.ramps[RampSlot::Drive].isMoving() && band.ramps[RampSlot::Tilt].isMoving()
                                        && band.ramps[RampSlot::ExciterAmount].isMoving());
            gainsMoved = gainsMoved || band.gainMoves (blockSize);
        }
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.frees, 0);
    EXPECT_TRUE (rampsMoved);
    EXPECT_TRUE (gainsMoved);
    EXPECT_TRUE (processor.outputCeiling.isMoving());
}

TEST (Allocations, GlidingEqualisersAndHarmonicShelvesAllocateNothingInLanesOrBandByBand)
{
    // Every equaliser value jumps across its range, and so does each band's harmonic reduction
    // a block apart, in short blocks of changing length: both equalisers move their coefficients
    // sample by sample and several bands' shelves glide at once, their design points apart.
    for (const bool inLanes : { true, false })
    {
        SCOPED_TRACE (inLanes ? "lanes" : "band by band");

        TolvaneAudioProcessor processor;
        processor.runBandsInLanes = inLanes;
        setAllStagesRunning (processor);
        prepare (processor, fs, blockSize);

        Noise noise;
        juce::MidiBuffer midi;
        juce::Random random (5);
        Counts total;
        bool equalisersGlided = false, shelvesGlidedTogether = false;

        for (int k = 0; k < 300; ++k)
        {
            if (k % 40 == 10)
                for (int position = ParamPos::preEq; position < ParamPos::preEq + 14; ++position)
                    processor.valueTreeState.getParameter (parameterIdsByPosition[(size_t) position])
                        ->setValueNotifyingHost (random.nextFloat());

            if (k % 40 >= 10 && k % 40 < 14)
                setParameter (processor, juce::String ("satHarmRed") + bandSuffixes[(size_t) (k % 40 - 10)], random.nextFloat());

            const auto n = 8 + random.nextInt (120);
            juce::AudioBuffer<float> part (noise.next().getArrayOfWritePointers(), 2, n);
            total += countDuring ([&] { processor.processBlock (part, midi); });

            equalisersGlided = equalisersGlided || (processor.preEmphasis.isGliding() && processor.postEmphasis.isGliding());
            int shelvesGliding = 0;

            for (const auto& band : processor.bands)
                shelvesGliding += band.saturation.shelfGlides() ? 1 : 0;

            shelvesGlidedTogether = shelvesGlidedTogether || shelvesGliding > 1;
        }

        EXPECT_EQ (total.allocations, 0);
        EXPECT_EQ (total.frees, 0);
        EXPECT_TRUE (equalisersGlided);
        EXPECT_TRUE (shelvesGlidedTogether);
    }
}
