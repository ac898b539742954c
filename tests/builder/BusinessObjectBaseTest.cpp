// BusinessObjectBase and Guarded: the reflected name as the interface name, the GUID and named
// notifiers, change() with its access check, getters beside a changing dispatcher thread, and the
// one-time warning for a notifier name that no reflected property declares.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "HangGuard.h"
#include "LogCapture.h"
#include "framework/DispatcherAccessException.h"
#include "framework/Guarded.h"
#include "framework/PluginEntry.h"
#include "framework/PropertyNotifier.h"
#include "framework/UnifiedBusinessObjectNotifiers.h"
#include "framework/UnifiedFactory.h"
#include "reflection/BusinessObjectBase.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/ReflectorFactory.h"

namespace basetest {

// A business object of a plug-in: a settable title with its notifier, a read-only word count.
class Note : public PlexaUnified::BusinessObjectBase<Note> {
public:
    static constexpr const char* kReflectedName = "Note";
    explicit Note(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : BusinessObjectBase(std::move(factory)) {}
    std::string getTitle() const { return title_.get(); }
    void setTitle(const std::string& title) { change(title_, title, "title"); }
    int getWords() const { return 3; }
    void fireMisspelt() { notify("titel"); }

private:
    PlexaUnified::Guarded<std::string> title_{"untitled"};
};

}  // namespace basetest

PLEXA_PLUGIN_ENTRY(NoteProbe, factory) {
    static_cast<void>(factory);
    using basetest::Note;
    PlexaUnified::reflect<Note>()
        .property("title", &Note::getTitle, &Note::setTitle, "title")
        .property("words", &Note::getWords);
}

namespace basetest {
namespace {

class NoteWorld : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InjectNoteProbe(std::make_shared<PlexaUnified::UnifiedFactory>());
    }
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory =
        std::make_shared<PlexaUnified::UnifiedFactory>();
    std::shared_ptr<Note> note = std::make_shared<Note>(factory);
};

TEST_F(NoteWorld, AnswersItsReflectedNameSoItsReflectorIsFound) {
    EXPECT_EQ(note->getInterfaceName(), "Note");
    EXPECT_EQ(note->toString(), "Note");
    auto reflector = PlexaUnified::ReflectorFactory::GetReflector(note);
    ASSERT_TRUE(reflector);
    EXPECT_TRUE(reflector->Properties()->getProperty("title"));
    auto set = note->getUnifiedBusinessObjectNotifiers();
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->getGuidNotifier());
    EXPECT_EQ(set->getGuidNotifier(), set->getGuidNotifier());
}

TEST_F(NoteWorld, ReflectingUnderAnotherNameThanTheReflectedOneIsRefused) {
    EXPECT_THROW(PlexaUnified::reflect<Note>("Notes"), std::invalid_argument);
    EXPECT_TRUE(PlexaUnified::ReflectorFactory::GetReflector(note)) << "the refusal replaced it";
}

TEST_F(NoteWorld, ChangeChecksAccessFirstAndFiresOnlyWhenTheValueChanged) {
    int fired = 0;
    auto connection = note->notifier("title")->connect([&fired] { ++fired; });
    note->setTitle("untitled");
    EXPECT_EQ(fired, 0) << "an unchanged value fired";
    note->setTitle("Groceries");
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(note->getTitle(), "Groceries");

    auto elsewhere = std::async(std::launch::async, [this] {
        try {
            note->setTitle("Elsewhere");
        } catch (const PlexaUnified::DispatcherAccessException&) {
            return true;
        }
        return false;
    });
    ASSERT_EQ(elsewhere.wait_for(plexatest::kHangGuard), std::future_status::ready);
    EXPECT_TRUE(elsewhere.get());
    EXPECT_EQ(note->getTitle(), "Groceries");
    EXPECT_EQ(fired, 1);
}

// Getters run on host threads while the dispatcher thread changes the value (the sanitizer
// presets check that no read races the write).
TEST_F(NoteWorld, GettersReadWhileTheDispatcherThreadChangesTheValue) {
    std::latch started(1);
    std::atomic<bool> done{false};
    auto reader = std::async(std::launch::async, [&] {
        started.count_down();
        int bad = 0;
        while (!done.load()) {
            const std::string title = note->getTitle();
            if (title != "untitled" && title.rfind("title ", 0) != 0)
                ++bad;
        }
        return bad;
    });
    started.wait();
    for (int i = 0; i < 2000; ++i)
        note->setTitle("title " + std::to_string(i));
    done = true;
    ASSERT_EQ(reader.wait_for(plexatest::kHangGuard), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
}

TEST_F(NoteWorld, AnUndeclaredNotifierNameWarnsOnceNamingThePluginTheTypeAndTheName) {
    plexatest::LogCapture log({{"noteprobe", PLEXA_LOG_LEVEL_WARNING}});
    note->setTitle("declared");
    EXPECT_TRUE(log.entries("noteprobe").empty());
    note->fireMisspelt();
    note->fireMisspelt();
    const auto entries = log.entries("noteprobe");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, PLEXA_LOG_LEVEL_WARNING);
    EXPECT_EQ(entries[0].message,
              "Plug-in NoteProbe: Note fires the notifier \"titel\", which no reflected property "
              "of Note declares: no subscriber will see it");
}

}  // namespace
}  // namespace basetest
