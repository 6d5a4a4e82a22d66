/*
 * Tests the director's parts without real waiting. SourceWatch reports changed source files once
 * they have settled, using folder notifications or polling alone. Its tests move an explicit time
 * point forward by Settle or Recheck and pass it to poll. Timeline reads song sections from
 * comment lines and takes shots from the scene choice of a loaded graph. Transport moves by the
 * wall-clock seconds given to advance. test::SourceFolder gives each test a temporary folder that
 * it saves into by rename.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <memory>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "tests/director/SourceFolder.h"
#include "tools/director/ProjectLoad.h"
#include "tools/director/SourceWatch.h"
#include "tools/director/Timeline.h"
#include "tools/director/Transport.h"

namespace vantrel::director {
namespace {

// The same saves seen through folder notifications and by polling alone: each poll is
// one settling time after the one before, so a change is reported on the second poll
// that sees it either way.
class SourceWatchModes : public ::testing::TestWithParam<bool> {};

TEST_P(SourceWatchModes, ReportsASaveOnceItHasSettledAndBurstsAsOne) {
    test::SourceFolder folder;
    folder.save("a.txt", "one");
    folder.save("b.txt", "two");
    // The argument chooses notifications or polling alone, and notified() reports which mode the
    // watch ended up in.
    SourceWatch watch(GetParam());
    watch.add(folder.file("a.txt"));
    watch.add(folder.file("b.txt"));
    EXPECT_EQ(watch.notified(), GetParam());
    SourceWatch::Clock::time_point now = SourceWatch::Clock::now();
    // Each call moves the local clock one Settle forward, so a change first seen on one poll has
    // settled by the next.
    auto poll = [&] {
        now += SourceWatch::Settle;
        return watch.poll(now);
    };
    // The files as they were when added are the baseline, so the first poll reports nothing.
    EXPECT_TRUE(poll().empty()) << "what is there at the start is no change";

    // A burst: three saves between two polls, then quiet.
    folder.save("a.txt", "one, two");
    folder.save("a.txt", "one, two, three");
    folder.save("a.txt", "one, two, three!");
    // All three saves land before this poll, which sees them still unsettled; the next poll
    // reports the file once.
    EXPECT_TRUE(poll().empty()) << "still changing";
    EXPECT_EQ(poll(), std::vector<std::string>{folder.file("a.txt")});
    EXPECT_TRUE(poll().empty()) << "reported once";

    // Same size, and the modification time put back: the bytes still tell.
    struct stat before {};
    // The times are read before the save so they can be written back after it, leaving size and
    // modification time equal to the old file.
    ASSERT_EQ(::stat(folder.file("b.txt").c_str(), &before), 0);
    folder.save("b.txt", "TWO");
    const struct utimbuf times {before.st_atime, before.st_mtime};
    ASSERT_EQ(::utime(folder.file("b.txt").c_str(), &times), 0);
    // This poll sees the change as unsettled; the second one reports it.
    poll();
    EXPECT_EQ(poll(), std::vector<std::string>{folder.file("b.txt")});

    // Removed, then back.
    std::remove(folder.file("b.txt").c_str());
    // A file that disappears counts as a change and is reported one poll later, like a save.
    poll();
    EXPECT_EQ(poll(), std::vector<std::string>{folder.file("b.txt")});
    // Recreating it with its earlier text is still reported, since it differs from the file being
    // absent.
    folder.save("b.txt", "TWO");
    poll();
    EXPECT_EQ(poll(), std::vector<std::string>{folder.file("b.txt")});
}

// Runs the same test with notifications (true) and with polling alone (false).
INSTANTIATE_TEST_SUITE_P(NotifiedAndPolled, SourceWatchModes, ::testing::Values(true, false));

TEST(SourceWatch, NotifiedSavesAreSeenWithinASettlingTimeAndMissedOnesByTheRecheck) {
    test::SourceFolder folder;
    folder.save("a.txt", "one");
    folder.save("b.txt", "two");
    // Default construction uses notifications, as the ASSERT below requires.
    SourceWatch watch;
    watch.add(folder.file("a.txt"));
    ASSERT_TRUE(watch.notified());
    const SourceWatch::Clock::time_point start = SourceWatch::Clock::now();
    folder.save("a.txt", "one!");
    EXPECT_TRUE(watch.poll(start).empty()) << "just saved: not settled";
    EXPECT_TRUE(watch.poll(start + SourceWatch::Settle / 2).empty()) << "not settled yet";
    // A full Settle after the save's time is enough; half of it was not.
    EXPECT_EQ(watch.poll(start + SourceWatch::Settle), std::vector<std::string>{folder.file("a.txt")});

    // A link's target changes in another folder, which no event of the link's folder tells.
    test::SourceFolder elsewhere;
    elsewhere.save("target.txt", "three");
    // The link lives in the watched folder, but its target lives in another folder, whose saves
    // raise no event here.
    ASSERT_EQ(::symlink(elsewhere.file("target.txt").c_str(), folder.file("link.txt").c_str()), 0);
    watch.add(folder.file("link.txt"));
    EXPECT_TRUE(watch.poll(start + 2 * SourceWatch::Settle).empty()) << "the link's creation: events";
    EXPECT_TRUE(watch.poll(start + 3 * SourceWatch::Settle).empty()) << "settled, and what it was when added";
    elsewhere.save("target.txt", "four");
    // No event covers the target's folder, so nothing is reported within one Settle.
    EXPECT_TRUE(watch.poll(start + 4 * SourceWatch::Settle).empty());
    // Only the periodic recheck, one Recheck interval later, reads the changed target through the
    // link.
    EXPECT_EQ(watch.poll(start + 4 * SourceWatch::Settle + SourceWatch::Recheck),
              std::vector<std::string>{folder.file("link.txt")});
}

TEST(SourceWatch, AWatchedFolderThatGoesAwayFallsBackToPolling) {
    auto folder = std::make_unique<test::SourceFolder>();
    folder->save("a.txt", "one");
    const std::string path = folder->file("a.txt");
    SourceWatch watch;
    watch.add(path);
    ASSERT_TRUE(watch.notified());
    const SourceWatch::Clock::time_point start = SourceWatch::Clock::now();
    // Destroying the SourceFolder removes the folder and its file with remove_all.
    folder.reset();  // the folder and its file removed
    // This poll finds the watched folder gone and switches the watch to polling, so notified()
    // turns false.
    watch.poll(start);
    EXPECT_FALSE(watch.notified());
    EXPECT_EQ(watch.poll(start + SourceWatch::Settle), std::vector<std::string>{path}) << "the file is gone";
}

TEST(Timeline, SectionsComeFromTheSongSourcesSectionMap) {
    const std::string source =
        "# Heartwood\n"
        "#   0..32    intro    pads open from dark\n"
        "#   64..128  theme A  full groove\n"
        "# 8 60 1 255\n"
        "#   140..130 backwards  ignored\n"
        "  0..4 not a comment\n"
        "#   224..273 outro\n";
    // Only '#' lines holding a from..to range with from not after to become sections. The name
    // ends at a run of two spaces, so "theme A" keeps its single space and "full groove" is
    // dropped.
    const std::vector<TimelineSection> sections = readSongSections(source);
    ASSERT_EQ(sections.size(), 3u);
    const TimelineSection expected[] = {{0, 32, "intro"}, {64, 128, "theme A"}, {224, 273, "outro"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sections[i].from, expected[i].from);
        EXPECT_EQ(sections[i].to, expected[i].to);
        EXPECT_EQ(sections[i].name, expected[i].name);
    }
    // stretchAt returns the index of the section holding the beat, or -1 in a gap. Here from is
    // inclusive and to is exclusive: 32.0 falls in no section, while 64.0 falls in section 1.
    EXPECT_EQ(stretchAt(sections, 31.9), 0);
    EXPECT_EQ(stretchAt(sections, 32.0), -1);
    EXPECT_EQ(stretchAt(sections, 64.0), 1);
}

TEST(Timeline, ShotsAreTheCutsOfTheSceneChoice) {
    LoadedProject project;
    std::vector<SourceError> errors;
    ASSERT_TRUE(loadProjectFile(VANTREL_DIRECTOR_FIXTURES "/Shots.vproj", {}, nullptr, true, project, errors))
        << errors.front().text();
    const std::vector<TimelineShot> shots = findShots(*project.graph);
    // Each shot is a beat range plus the scene choice that holds over it, and the ranges follow
    // one another without gaps.
    const TimelineShot expected[] = {{0, 2, 0}, {2, 5, 1}, {5, 8, 0}};
    ASSERT_EQ(shots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i].from, expected[i].from) << i;
        EXPECT_EQ(shots[i].to, expected[i].to) << i;
        EXPECT_EQ(shots[i].choice, expected[i].choice) << i;
    }
    EXPECT_EQ(project.names, (std::vector<std::string>{"clock", "chooser", "index", "choose"}));
}

TEST(Transport, MovesSeeksLoopsAndStops) {
    // Beats from frames: 22,615.38 frames per beat at 117 per minute.
    struct Case {
        const char* what;
        double startBeat;
        // From the cases below: 0 is quarter speed, 2 normal and 3 double.
        int speedIndex;
        double loopFrom, loopTo;  // equal: no loop
        double seconds;           // of wall time while playing
        double beat;              // expected
        bool playing;             // expected
        bool jumped;              // a wrap counted as a jump
    };
    const Case cases[] = {
        {"one second at normal speed", 10, 2, 0, 0, 1.0, 10 + 117.0 / 60, true, false},
        {"a quarter speed", 10, 0, 0, 0, 1.0, 10 + 117.0 / 240, true, false},
        {"double speed", 10, 3, 0, 0, 0.5, 10 + 117.0 / 60, true, false},
        {"crossing the loop's end wraps to its start", 7.9, 2, 4, 8, 0.1, 4, true, true},
        {"outside the loop plays on", 10, 2, 4, 8, 0.5, 10 + 117.0 / 120, true, false},
        {"the end stops", 272.5, 2, 0, 0, 1.0, 273, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 273 is the length in beats: seeking to 400 clamps to it, and playback stops there.
        Transport t(273);
        t.setSpeedIndex(c.speedIndex);
        t.setLoop(c.loopFrom, c.loopTo);
        t.seekBeat(c.startBeat);
        // Taken after the seek, so only a wrap during advance can change the count.
        const uint32_t jumps = t.jumps();
        t.setPlaying(true);
        t.advance(c.seconds);
        // Positions are whole frames, so a beat may be off by at most one frame.
        EXPECT_NEAR(t.beat(), c.beat, 1.0 / SamplesPerBeat) << "within one frame";
        EXPECT_GE(t.beat(), c.beat - 1e-9) << "seeks land on or after their beat";
        EXPECT_EQ(t.playing(), c.playing);
        EXPECT_EQ(t.jumps() != jumps, c.jumped);
    }
    Transport t(273);
    t.seekBeat(-3);
    EXPECT_EQ(t.beat(), 0);
    // The play position in frames is the beat's frames plus LatencyOffset, so beat 0 gives exactly
    // LatencyOffset.
    EXPECT_EQ(t.playPosition(), LatencyOffset);
    t.seekBeat(400);
    EXPECT_NEAR(t.beat(), 273, 1e-9);
    t.seekBeat(128);
    EXPECT_GE(t.beat(), 128.0) << "on the cut, not a frame before it";
    t.setPlaying(true);
    for (int speed = 0; speed < Transport::SpeedCount; ++speed) {
        t.setSpeedIndex(speed);
        // Indices 0, 1 and 3 are silent, and 2 sounds.
        EXPECT_EQ(t.soundOn(), speed == 2) << "sound only at normal speed";
    }
    t.setLoopStart(20);
    t.setLoopEnd(24);
    EXPECT_TRUE(t.looping());
    EXPECT_EQ(t.loopFrom(), 20);
    EXPECT_EQ(t.loopTo(), 24);
    t.setLoopEnd(10);
    EXPECT_FALSE(t.looping()) << "an end before the start ends the loop";
}

}  // namespace
}  // namespace vantrel::director
