// The game is killed with SIGKILL over and over while it plays on one store: at random
// moments, right after a run has ended, and in the middle of the end-of-run save. The store
// must stay whole, and the keys an end of run writes must land all together or not at all.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>

#include "tests/reliability/GameProcess.h"

using namespace reliability;
using namespace std::chrono_literals;

namespace {

// The keys one end of run writes in one batch.
struct EndKeys {
    std::optional<std::int64_t> level, score, bonus, holeLevel;
    std::optional<double> amount;
    std::string describe() const {
        auto s = [](const auto& v) {
            std::ostringstream o;
            if (v)
                o << *v;
            else
                o << "?";
            return o.str();
        };
        return "level " + s(level) + ", score " + s(score) + ", bonus " + s(bonus) +
               ", ink level " + s(holeLevel) + ", ink " + s(amount);
    }
};

EndKeys readKeys(Db& db) {
    EndKeys k;
    auto i = [&](const char* key) -> std::optional<std::int64_t> {
        auto v = db.scalar(std::string("SELECT value FROM int_prefs WHERE key='") + key + "'");
        if (!v) return std::nullopt;
        return std::stoll(*v);
    };
    k.level = i("CurrentLevelIndex");
    k.score = i("Score");
    k.bonus = i("NbBonus");
    k.holeLevel = i("SaveencreLvlHole");
    if (auto v = db.scalar("SELECT value FROM float_prefs WHERE key='SaveencreAmount'"))
        k.amount = std::stod(*v);
    return k;
}

// A known field of `expected` must match; an unknown one matches anything.
bool matches(const EndKeys& actual, const EndKeys& expected) {
    auto eq = [](const auto& a, const auto& e) { return !e || (a && *a == *e); };
    bool amountOk =
        !expected.amount || (actual.amount && std::abs(*actual.amount - *expected.amount) < 1e-6);
    return eq(actual.level, expected.level) && eq(actual.score, expected.score) &&
           eq(actual.bonus, expected.bonus) && eq(actual.holeLevel, expected.holeLevel) && amountOk;
}

std::int64_t nextLevel(std::int64_t level) {
    return level >= INT_MAX ? 1 : level + 1;
}

// The state after an end of run, from the state before it and its analytics event. A game
// over resets everything but the level; a level complete moves the level on and keeps the
// score that its event reports (bonus counter and ink are not in the event).
EndKeys after(const EndKeys& before, const Event& end) {
    EndKeys k;
    if (end.status == "fail") {
        k.level = before.level;
        k.score = 0;
        k.bonus = 0;
        k.holeLevel = 2;
        k.amount = 0.0;
    } else {
        k.level = before.level ? std::optional(nextLevel(*before.level)) : std::nullopt;
        k.score = end.score;
    }
    return k;
}

void seed(Db& db, const EndKeys& k) {
    std::ostringstream sql;
    sql << "BEGIN;"
        << "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex'," << *k.level << ");"
        << "INSERT OR REPLACE INTO int_prefs VALUES('Score'," << *k.score << ");"
        << "INSERT OR REPLACE INTO int_prefs VALUES('NbBonus'," << *k.bonus << ");"
        << "INSERT OR REPLACE INTO int_prefs VALUES('SaveencreLvlHole'," << *k.holeLevel << ");"
        << "INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount'," << *k.amount << ");"
        << "COMMIT;";
    ASSERT_TRUE(db.exec(sql.str())) << db.error();
}

std::string integrity(const fs::path& file) {
    Db db(file);
    return db.scalar("PRAGMA integrity_check").value_or("cannot open: " + db.error());
}

// Where a kill lands: inside the end-of-run save (the test holds the store's read lock so
// that the save waits for it), just after a run has reported its end, somewhere in a run,
// or while the game starts and plays its first second (opening a store that the last kill
// may have left in the middle of a write). A run costs seconds, a start a fraction of one.
enum class Moment { MidSave, AfterAnEnd, InARun, AtStart };

Moment momentFor(int i) {
    switch (i % 5) {
        case 0:
            return Moment::MidSave;
        case 2:
            return Moment::AfterAnEnd;
        case 3:
            return Moment::InARun;
        default:
            return Moment::AtStart;
    }
}

}  // namespace

TEST(KillNine, EndOfRunKeysLandTogetherAndTheStoreStaysWhole) {
    TempDir dir("kill");
    const fs::path data = dir.path() / "data";
    const fs::path store = data / "prefs.sqlite";
    const fs::path journal = data / "prefs.sqlite-journal";
    {
        GameProcess first({"--headless", "--frames", "1", "--data-dir", data.string()}, dir.path());
        ASSERT_EQ(first.wait(), 0) << first.stderrText();
    }

    const int kills = lightMode() ? 25 : 50;
    std::random_device rd;
    const unsigned seedValue = rd();
    std::mt19937 rng(seedValue);
    std::cout << "kill test random seed " << seedValue << "\n";

    double runSeconds = 0.5;  // time from start to the first end, measured as we go
    int landedInsideSave = 0, midSaveWithJournal = 0, savesLanded = 0, endsSeen = 0;

    for (int i = 0; i < kills; ++i) {
        const Moment moment = momentFor(i);
        const bool autoplay = (i / 5) % 2 == 1;
        SCOPED_TRACE("kill " + std::to_string(i) + (autoplay ? " (autoplay)" : ""));

        // Values no end of run writes, so that every key shows whether it moved.
        EndKeys seeded{1 + i % 3, 1000 + i, 300 + i, 50 + i, 0.5 + i};
        {
            Db db(store);
            ASSERT_TRUE(db.ok());
            seed(db, seeded);
        }
        const std::int64_t eventsBefore = lastEventId(data);

        std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--dt",     "0.05",
                                      "--runs",     "1000000",    "--frames",    "100000000"};
        if (autoplay) args.push_back("--autoplay");

        std::optional<ReadLock> lock;
        if (moment == Moment::MidSave) lock.emplace(store);
        auto started = std::chrono::steady_clock::now();
        GameProcess game(args, dir.path());
        bool journalSeen = false;
        switch (moment) {
            case Moment::MidSave: {
                ASSERT_TRUE(lock->held());
                ASSERT_TRUE(waitFor([&] { return endEventsAfter(data, eventsBefore) > 0; }, 300s))
                    << game.stderrText();
                double secs =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count();
                runSeconds = std::max(runSeconds, secs);
                // The game has reported its end and now waits to commit its save. A write that
                // changes no byte (diamonds banked: none) leaves no journal and gives up after
                // the game's 2 s lock timeout; the end-of-run batch then comes.
                journalSeen = waitFor([&] { return fs::exists(journal); }, 4500ms, 100us);
                break;
            }
            case Moment::AfterAnEnd:
                ASSERT_TRUE(
                    waitFor([&] { return endEventsAfter(data, eventsBefore) > 0; }, 300s, 50us))
                    << game.stderrText();
                break;
            case Moment::InARun:
            case Moment::AtStart: {
                const double span = moment == Moment::InARun ? 1.5 * runSeconds : 1.0;
                std::uniform_real_distribution<double> at(0.0, span);
                std::this_thread::sleep_for(std::chrono::duration<double>(at(rng)));
                break;
            }
        }
        ASSERT_TRUE(game.running()) << "the game ended by itself: " << game.stderrText();
        game.kill();
        lock.reset();

        ASSERT_EQ(integrity(store), "ok");
        ASSERT_EQ(integrity(data / "analytics.sqlite"), "ok");
        for (auto& e : fs::directory_iterator(data))
            ASSERT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos)
                << "a killed game's store was taken for a damaged one: " << e.path();

        // Replay the runs the outbox recorded: each start must read what the last end wrote.
        std::vector<EndKeys> states{seeded};
        for (const Event& e : eventsAfter(data, eventsBefore)) {
            if (e.status == "start") {
                if (states.back().level) {
                    ASSERT_EQ(e.level, std::to_string(*states.back().level))
                        << "a run started on a level its store did not hold";
                }
                continue;
            }
            states.push_back(after(states.back(), e));
            ++endsSeen;
        }
        Db db(store);
        const EndKeys now = readKeys(db);
        const bool last = matches(now, states.back());
        const bool beforeLast = states.size() >= 2 && matches(now, states[states.size() - 2]);
        ASSERT_TRUE(last || beforeLast)
            << "store holds " << now.describe() << "\nexpected " << states.back().describe()
            << (states.size() >= 2 ? "\n      or " + states[states.size() - 2].describe() : "");
        if (states.size() >= 2 && !last) ++landedInsideSave;
        if (states.size() >= 2 && last) ++savesLanded;
        if (moment == Moment::MidSave) {
            EXPECT_TRUE(journalSeen) << "the kill did not land inside the save; events "
                                     << eventsAfter(data, eventsBefore).size() << "; game said:\n"
                                     << game.stderrText();
            if (journalSeen) {
                ++midSaveWithJournal;
                EXPECT_TRUE(matches(now, seeded)) << "a save that never committed landed";
            }
        }
    }

    std::cout << "kills " << kills << ", run ends recorded " << endsSeen
              << ", kills inside an end-of-run save " << landedInsideSave << " (with a hot journal "
              << midSaveWithJournal << "), last save landed " << savesLanded << "\n";
    EXPECT_EQ(midSaveWithJournal, (kills + 4) / 5);

    // After all that, the game still starts on the store and plays.
    GameProcess game(
        {"--headless", "--dt", "0.05", "--frames", "200", "--summary", "--data-dir", data.string()},
        dir.path());
    ASSERT_EQ(game.wait(), 0) << game.stderrText();
    ASSERT_EQ(game.stdoutLines().size(), 1u);
    EXPECT_EQ(game.stderrText(), "");
}
