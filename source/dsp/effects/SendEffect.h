#pragma once

#include <dsp/BufferView.h>

namespace quenz::dsp
{
/**
 * An effect on a send bus: the voices' sends add into its bus during a block, and process()
 * replaces the bus by the effect's return, which the owner adds into the main bus.
 */
class SendEffect
{
public:
    virtual ~SendEffect() = default;

    /** Clears the effect's memories; the next sound starts from silence. */
    virtual void reset() = 0;

    /** Sizes everything for the sample rate and blocks of up to maxBlockSize samples. Message thread. */
    virtual void prepare (double sampleRate, int maxBlockSize) = 0;

    /** Replaces the bus by the effect's return. tempo is the host's, in beats per minute. */
    virtual void process (const qlib::dsp::BufferView<float>& bus, double tempo) = 0;

protected:
    SendEffect() = default;
    SendEffect (const SendEffect&) = default;
    SendEffect& operator= (const SendEffect&) = default;
};
} // namespace quenz::dsp
