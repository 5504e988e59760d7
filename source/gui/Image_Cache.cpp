// The shared image cache and the jobs that fill it from the worker thread.
#include "Context.h"
#include "Editor_Assets.h"
#include "WaveformViewBackgroundThread.h"

#include <plugin/Logger.h>

#include <fmt/format.h>

#include <cstring>

namespace quenz::gui
{
namespace
{
    juce::SpinLock shared_cache_lock;
    std::weak_ptr<Context::Image_Cache> shared_cache;

    constexpr std::array<std::string_view, Context::Image_Cache::num_images> base_names {
        "Quenz_BG",
        "Quenz_Mix_BG",
        "Quenz_Fader",
        "Quenz_Calibration_Ring_Base",
        "Quenz_Buttons_Human",
        "Quenz_Buttons_Limit",
        "Quenz_Buttons_Other",
        "Quenz_Buttons_Mix",
        "Quenz_Buttons_Reverb",
        "Quenz_Slider_Base",
        "Quenz_Knob_Base",
    };

    constexpr std::size_t max_file_name = 64;

    /**
     * Decodes one image on the worker and hands it over on the message thread. It holds only
     * weak references: a closed editor or a destroyed cache is never touched, and a job that
     * ends without handing its image over (the worker stopping, or the queue destroyed before
     * it ran) marks its slot as not requested, so the next get_image asks again.
     */
    class Image_Job
    {
    public:
        Image_Job (std::weak_ptr<Context::Image_Cache> cacheToFill,
                   int slotIndex,
                   std::shared_ptr<std::atomic<bool>> requestedFlag,
                   std::string_view fileName)
            : cache (std::move (cacheToFill)),
              requested (std::move (requestedFlag)),
              index (slotIndex),
              name_size (std::min (fileName.size(), max_file_name))
        {
            std::memcpy (name.data(), fileName.data(), name_size);
        }

        Image_Job (Image_Job&&) noexcept = default;
        Image_Job& operator= (Image_Job&&) = delete;
        Image_Job (const Image_Job&) = delete;
        Image_Job& operator= (const Image_Job&) = delete;

        ~Image_Job()
        {
            if (requested != nullptr && ! handed_over)
                requested->store (false);
        }

        void operator()()
        {
            auto image = decode_image ({ name.data(), name_size });

            // Passing the worker lets the wait end as soon as the worker is asked to stop.
            const juce::MessageManagerLock lock { juce::Thread::getCurrentThread() };
            if (! lock.lockWasGained())
                return;

            handed_over = true;
            // Under the lock the message thread is held, so this reference is never the last.
            if (const auto alive = cache.lock())
                alive->deliver (index, std::move (image));
        }

    private:
        std::weak_ptr<Context::Image_Cache> cache;
        std::shared_ptr<std::atomic<bool>> requested;
        int index;
        std::size_t name_size;
        std::array<char, max_file_name> name {};
        bool handed_over = false;
    };
} // namespace

std::shared_ptr<Context::Image_Cache> Context::Image_Cache::get_shared()
{
    const juce::SpinLock::ScopedLockType lock { shared_cache_lock };
    if (auto cache = shared_cache.lock())
        return cache;
    auto cache = std::make_shared<Image_Cache>();
    shared_cache = cache;
    return cache;
}

Context::Image_Cache::~Image_Cache()
{
    qlib::plugin::log ("Clearing image cache...");
}

std::string_view Context::Image_Cache::base_name (int index) noexcept
{
    return base_names[(std::size_t) index];
}

bool Context::Image_Cache::has_d_suffix (int index) noexcept
{
    return index != 1 && index != 9 && index != 10;
}

void Context::Image_Cache::deliver (int index, juce::Image&& image)
{
    *slots[(std::size_t) index].image = std::move (image);
    for (auto* editor : editors)
        editor->repaint();
}

const juce::Image* Context::get_image (int index)
{
    jassert (index >= 0 && index < Image_Cache::num_images);
    auto& slot = image_cache->slots[(std::size_t) index];
    if (slot.image == nullptr)
        slot.image = std::make_unique<juce::Image>();
    if (slot.requested->load())
        return slot.image.get();

    // The name is made in scratch memory of the component arena, given back on return.
    const auto frame = component_arena.createFrame();
    auto* buffer = component_arena.allocate<char> (max_file_name);
    const auto base = Image_Cache::base_name (index);
    const auto written = Image_Cache::has_d_suffix (index)
                             ? fmt::format_to_n (buffer, max_file_name, "{}_{}.png", base, "D").size
                             : fmt::format_to_n (buffer, max_file_name, "{}.png", base).size;
    const std::string_view file_name { buffer, std::min<std::size_t> (written, max_file_name) };

    if (index <= 1)
    {
        *slot.image = decode_image (file_name);
        slot.requested->store (true);
        return slot.image.get();
    }

    slot.requested->store (true);
    WaveformViewBackgroundThread::get_shared()->post (Image_Job { image_cache, index, slot.requested, file_name });
    return slot.image.get();
}
} // namespace quenz::gui
