/*
 * Gives the analyser code one place to ask the user something, with an installed handler or a
 * silent fallback behind it. The handler pointer is atomic, so it can be read and replaced from
 * different threads.
 */
#include "analyser/ZR8Prompts.h"

#include "common/FileUtils.h"

#include <atomic>

namespace {

// Without dialogs: the common folder picker, "no" to every question, errors dropped.
class DefaultPrompts : public IZR8Prompts
{
public:
    bool PickFolder(const QString& startFolder, QString& chosen) override
    {
        return BrowseForFolder(startFolder, nullptr, chosen);
    }
    bool Confirm(const QString&, const QString&) override { return false; }
    void ShowError(const QString&, const QString&) override {}
};

DefaultPrompts g_defaultPrompts;
std::atomic<IZR8Prompts*> g_prompts{nullptr};

} // namespace

// Ownership is not taken, so the object must outlive its use here; null brings back the fallback.
void SetZR8Prompts(IZR8Prompts* prompts) { g_prompts.store(prompts); }

IZR8Prompts& GetZR8Prompts()
{
    IZR8Prompts* prompts = g_prompts.load();
    return prompts ? *prompts : g_defaultPrompts;
}
