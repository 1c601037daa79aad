// The game binary on a store that is busy, failing, unreadable, linked elsewhere or hostile:
// none of it may cost a saved key, write a default over one, or rename a healthy store
// aside, and each event is one line on stderr. System calls are made to fail through the
// test's own preloaded library (tests/support/FaultShim.c).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "tests/reliability/GameProcess.h"

using namespace reliability;
using namespace std::chrono_literals;

namespace {

// Every row of both tables, "<table>|<key>|<value>", in order.
std::vector<std::string> dump(const fs::path& data) {
    Db db(data / "prefs.sqlite");
    auto rows = db.rows(
        "SELECT 'int', key, value FROM int_prefs UNION ALL "
        "SELECT 'float', key, value FROM float_prefs ORDER BY 1, 2");
    return rows;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

int asideCount(const fs::path& data) {
    int n = 0;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

// A store the game made, given progress that no fresh play reaches.
void seed(const TempDir& dir, const fs::path& data) {
    GameProcess first({"--headless", "--frames", "1", "--data-dir", data.string()}, dir.path());
    ASSERT_EQ(first.wait(), 0) << first.stderrText();
    Db db(data / "prefs.sqlite");
    ASSERT_TRUE(db.exec(
        "INSERT OR REPLACE INTO int_prefs VALUES('CurrentLevelIndex', 38), "
        "('BestScore', 218792), ('NbDiams', 5000), ('Score', 1000), ('SpeedLvl', 14), "
        "('MaxHoleLvl', 17); INSERT OR REPLACE INTO float_prefs VALUES('SaveencreAmount', 0.5)"))
        << db.error();
}

std::vector<std::string> playArgs(const fs::path& data, int runs) {
    return {"--headless", "--autoplay",         "--dt",       "0.05",
            "--runs",     std::to_string(runs), "--frames",   "20000",
            "--summary",  "--data-dir",         data.string()};
}

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> summary;
    std::vector<std::string> err;
    std::vector<std::string> store;
    std::string errText() const { return join(err); }
};

Outcome finish(GameProcess& game, const fs::path& data) {
    Outcome o;
    o.exitCode = game.wait();
    o.summary = game.stdoutLines();
    o.err = game.stderrLines();
    o.store = dump(data);
    return o;
}

// Each message is one whole line of the game's own, and none of them calls a healthy store
// unusable.
void expectClearLines(const Outcome& o, std::size_t atMost) {
    EXPECT_LE(o.err.size(), atMost) << o.errText();
    for (const auto& line : o.err) {
        EXPECT_EQ(line.rfind("pitgobbler: ", 0), 0u) << line;
        EXPECT_EQ(line.find("not a usable store"), std::string::npos) << line;
    }
}

// What the same command does on the same store with nothing going wrong: the summary, and
// the store after the first run and after both.
struct Clean {
    std::vector<std::string> summary;
    std::vector<std::string> before, afterFirst, afterBoth;
};

const Clean& clean() {
    static const Clean c = [] {
        Clean c;
        TempDir dir("clean");
        for (int runs : {1, 2}) {
            const fs::path data = dir.path() / ("data" + std::to_string(runs));
            seed(dir, data);
            c.before = dump(data);
            GameProcess game(playArgs(data, runs), dir.path());
            Outcome o = finish(game, data);
            EXPECT_EQ(o.exitCode, 0) << o.errText();
            EXPECT_TRUE(o.err.empty()) << o.errText();
            (runs == 1 ? c.afterFirst : c.afterBoth) = o.store;
            if (runs == 2) c.summary = o.summary;
        }
        return c;
    }();
    return c;
}

std::optional<uid_t> unprivilegedUser() {
    if (const passwd* pw = ::getpwnam("nobody")) return pw->pw_uid;
    return std::nullopt;
}

}  // namespace

// One system call on one store file fails, once or from then on, at points spread over
// the open and over both end-of-run saves. The run plays exactly as it does with nothing
// failing (or, when the store could not be opened, plays without it and says so); the
// store ends in one of the states a clean session passes through, never with a default
// written over a key; anything short of the clean end state is reported.
TEST(StoreFaults, AFailingSystemCallCostsNoSavedKey) {
    const Clean& c = clean();
    ASSERT_EQ(c.summary.size(), 2u);
    ASSERT_NE(c.before, c.afterFirst);
    ASSERT_NE(c.afterFirst, c.afterBoth);

    // Where each kind of call happens in a clean session: traced once.
    TempDir traced("trace");
    const fs::path traceData = traced.path() / "data";
    seed(traced, traceData);
    const fs::path traceFile = traced.path() / "calls";
    {
        GameProcess game(playArgs(traceData, 2), traced.path(),
                         {.trace = traceFile, .traceUnder = fs::canonical(traceData)});
        ASSERT_EQ(game.wait(), 0) << game.stderrText();
    }
    std::vector<std::pair<std::string, std::string>> calls;  // call, file name
    bool saving = false;
    std::vector<bool> inSave;
    {
        std::ifstream in(traceFile);
        for (std::string call, path; in >> call >> path;) {
            const std::string name = fs::path(path).filename().string();
            if (name == "prefs.sqlite-journal") saving = true;
            calls.emplace_back(call, path == fs::canonical(traceData).string() ? "." : name);
            inSave.push_back(saving);
        }
    }
    ASSERT_TRUE(saving) << "no save was traced";

    struct Kind {
        const char* call;
        const char* file;  // in the data folder; "." is the folder itself
        // One line for the open, one per save, one at the end; the folder is synced by the
        // analytics outbox too, whose every event may then fail (five of them).
        std::size_t lines = 4;
        int error = 5;  // EIO
    };
    const std::vector<Kind> kinds = {
        {"open", "prefs.sqlite"},
        {"lock", "prefs.sqlite"},
        {"read", "prefs.sqlite"},
        {"write", "prefs.sqlite"},
        {"sync", "prefs.sqlite"},
        {"open", "prefs.sqlite-journal"},
        {"write", "prefs.sqlite-journal"},
        {"sync", "prefs.sqlite-journal"},
        {"unlink", "prefs.sqlite-journal"},
        {"sync", ".", 9},
        {"write", "prefs.sqlite", 4, 28},  // ENOSPC: the disk is full
        // The outbox failing costs events (each one said), never a key.
        {"lock", "analytics.sqlite", 6},
        {"write", "analytics.sqlite-journal", 6},
    };
    struct Point {
        Kind kind;
        int at, times;
    };
    std::vector<Point> points;
    for (const Kind& k : kinds) {
        // The matching calls' numbers, in the open and in the saves.
        std::vector<int> open, save;
        int n = 0;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].first == k.call && calls[i].second == k.file)
                (inSave[i] ? save : open).push_back(++n);
        ASSERT_GT(n, 0) << k.call << " " << k.file << " never happens";
        for (const auto* phase : {&open, &save}) {
            if (phase->empty()) continue;
            std::set<int> picks{phase->back()};
            if (!lightMode() || phase == &open) picks.insert(phase->front());
            if (!lightMode()) picks.insert((*phase)[phase->size() / 2]);
            for (int at : picks) points.push_back({k, at, 1});
            // And every call from there on.
            if (!lightMode() || phase == &save) points.push_back({k, phase->front(), 0});
        }
    }

    std::size_t next = 0;
    constexpr std::size_t kParallel = 4;
    while (next < points.size()) {
        struct Running {
            Point p;
            std::unique_ptr<TempDir> dir;
            fs::path data;
            std::unique_ptr<GameProcess> game;
        };
        std::vector<Running> batch;
        for (; next < points.size() && batch.size() < kParallel; ++next) {
            Running r{points[next], std::make_unique<TempDir>("fault"), {}, {}};
            r.data = r.dir->path() / "data";
            seed(*r.dir, r.data);
            const fs::path file = fs::canonical(r.data) / r.p.kind.file;
            r.game = std::make_unique<GameProcess>(
                playArgs(r.data, 2), r.dir->path(),
                GameProcess::Options{
                    .fault = Fault{r.p.kind.call,
                                   std::string(r.p.kind.file) == "." ? fs::canonical(r.data) : file,
                                   r.p.at, r.p.times, r.p.kind.error}});
            batch.push_back(std::move(r));
        }
        for (auto& r : batch) {
            SCOPED_TRACE(std::string(r.p.kind.call) + " " + r.p.kind.file + " #" +
                         std::to_string(r.p.at) + (r.p.times ? "" : " on") + ", errno " +
                         std::to_string(r.p.kind.error));
            Outcome o = finish(*r.game, r.data);
            EXPECT_EQ(o.exitCode, 0) << o.errText();
            expectClearLines(o, r.p.kind.lines);
            EXPECT_EQ(asideCount(r.data), 0) << o.errText();
            const bool saved = o.errText().find("progress will not be saved") == std::string::npos;
            if (saved) {
                EXPECT_EQ(o.summary, c.summary) << o.errText();
                EXPECT_TRUE(o.store == c.before || o.store == c.afterFirst ||
                            o.store == c.afterBoth)
                    << join(o.store) << o.errText();
            } else {
                EXPECT_EQ(o.summary.size(), 2u) << o.errText();
                EXPECT_EQ(o.store, c.before) << o.errText();
            }
            if (o.store != c.afterBoth) {
                EXPECT_FALSE(o.err.empty()) << "a lost save went unsaid";
            }
            if (std::string(r.p.kind.file).rfind("analytics", 0) == 0) {
                EXPECT_EQ(o.store, c.afterBoth) << "the outbox cost a key";
            }
            Db db(r.data / "prefs.sqlite");
            EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
        }
    }
}

// Another program holds the store's lock: at the start (shorter than the game waits, and
// longer), or across the end-of-run saves (once, and for the whole session).
TEST(StoreFaults, ALockHeldByAnotherProgramCostsNoSavedKey) {
    const Clean& c = clean();
    struct Case {
        const char* name;
        bool exclusive;  // else a read lock, which lets the game read but not commit
        std::chrono::milliseconds held;
        // Released once stderr has this many lines (then `held` no longer counts).
        std::size_t untilLines;
        bool saves;
        std::vector<std::string> Clean::*expected;
        std::size_t lines;
        const char* says;
        // Taken once the first run has ended (its save follows in the same frame).
        bool afterFirstEnd = false;
    };
    const std::vector<Case> cases = {
        {"exclusive, 3 s as the first run restarts", true, 3000ms, 0, true, &Clean::afterBoth, 0,
         "", true},
        {"exclusive, 3 s at the start", true, 3000ms, 0, true, &Clean::afterBoth, 0, ""},
        {"exclusive, past the wait at the start", true, 7000ms, 0, false, &Clean::before, 1,
         "another program has held its lock"},
        {"read lock over the first save", false, 0ms, 1, true, &Clean::afterBoth, 1, "cannot save"},
        {"read lock over the whole session", false, 0ms, 99, true, &Clean::before, 3,
         "cannot save"},
    };
    for (const auto& k : cases) {
        if (lightMode() && k.untilLines == 99) continue;
        SCOPED_TRACE(k.name);
        TempDir dir("locked");
        const fs::path data = dir.path() / "data";
        seed(dir, data);
        Db holder(data / "prefs.sqlite");
        auto take = [&] {
            if (k.exclusive) return holder.exec("BEGIN EXCLUSIVE");
            return holder.exec("BEGIN") && holder.scalar("SELECT count(*) FROM int_prefs");
        };
        const std::int64_t eventsBefore = lastEventId(data);
        if (!k.afterFirstEnd) {
            ASSERT_TRUE(take()) << holder.error();
        }
        GameProcess game(playArgs(data, 2), dir.path());
        if (k.afterFirstEnd) {
            ASSERT_TRUE(waitFor([&] { return endEventsAfter(data, eventsBefore) > 0; }, 300s));
            ASSERT_TRUE(take()) << holder.error();
        }
        const auto started = std::chrono::steady_clock::now();
        waitFor(
            [&] {
                if (!game.running()) return true;
                if (k.untilLines) return game.stderrLines().size() >= k.untilLines;
                return std::chrono::steady_clock::now() - started >= k.held;
            },
            300s, 5ms);
        // The holder's own write lands in the store the game left where it was.
        if (k.exclusive) {
            EXPECT_TRUE(holder.exec("INSERT OR REPLACE INTO int_prefs VALUES('Other', 1)"));
        }
        holder.exec("COMMIT");
        Outcome o = finish(game, data);
        EXPECT_EQ(o.exitCode, 0) << o.errText();
        EXPECT_EQ(o.err.size(), k.lines) << o.errText();
        expectClearLines(o, k.lines);
        if (*k.says) {
            EXPECT_NE(o.errText().find(k.says), std::string::npos) << o.errText();
        }
        EXPECT_EQ(asideCount(data), 0);
        if (k.saves) {
            EXPECT_EQ(o.summary, c.summary);
        } else {
            ASSERT_EQ(o.summary.size(), 2u);
            EXPECT_EQ(nlohmann::json::parse(o.summary[0])["level"], 1);
        }
        std::vector<std::string> expected = c.*k.expected;
        if (k.exclusive) {
            expected.push_back("int|Other|1");
            std::sort(expected.begin(), expected.end());
            std::sort(o.store.begin(), o.store.end());
        }
        EXPECT_EQ(o.store, expected) << join(o.store);
    }
}

// Files that are healthy stores the game cannot use as they stand: it plays on without
// them, says so in one line, writes nothing anywhere, renames nothing, and the next start
// on the repaired folder finds every key.
TEST(StoreFaults, AStoreTheGameCannotUseIsLeftAsItIs) {
    const Clean& c = clean();
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& outside)> make;
        std::function<void(const fs::path& data, const fs::path& outside)> repair;
        const char* says;
        bool asNobody = false;
    };
    const std::vector<Case> cases = {
        {"a folder named like the journal",
         [](const fs::path& data, const fs::path&) {
             fs::create_directory(data / "prefs.sqlite-journal");
         },
         [](const fs::path& data, const fs::path&) { fs::remove(data / "prefs.sqlite-journal"); },
         "prefs.sqlite-journal is not a regular file"},
        {"the store linked to an empty file elsewhere",
         [](const fs::path& data, const fs::path& outside) {
             fs::rename(data / "prefs.sqlite", data / "real.sqlite");
             std::ofstream(outside / "empty.sqlite");
             fs::create_symlink(outside / "empty.sqlite", data / "prefs.sqlite");
         },
         [](const fs::path& data, const fs::path& outside) {
             EXPECT_EQ(fs::file_size(outside / "empty.sqlite"), 0u);
             fs::remove(data / "prefs.sqlite");
             fs::rename(data / "real.sqlite", data / "prefs.sqlite");
         },
         "is a symbolic link"},
        {"the store linked to a missing file elsewhere",
         [](const fs::path& data, const fs::path& outside) {
             fs::rename(data / "prefs.sqlite", data / "real.sqlite");
             fs::create_symlink(outside / "missing.sqlite", data / "prefs.sqlite");
         },
         [](const fs::path& data, const fs::path& outside) {
             EXPECT_FALSE(fs::exists(outside / "missing.sqlite"));
             fs::remove(data / "prefs.sqlite");
             fs::rename(data / "real.sqlite", data / "prefs.sqlite");
         },
         "is a symbolic link"},
        {"the journal linked to a missing file elsewhere",
         [](const fs::path& data, const fs::path& outside) {
             fs::create_symlink(outside / "journal", data / "prefs.sqlite-journal");
         },
         [](const fs::path& data, const fs::path& outside) {
             EXPECT_FALSE(fs::exists(outside / "journal"));
             fs::remove(data / "prefs.sqlite-journal");
         },
         "is a symbolic link"},
        {"a store nobody may read",
         [](const fs::path& data, const fs::path&) {
             fs::permissions(data / "prefs.sqlite", fs::perms::none);
         },
         [](const fs::path& data, const fs::path&) {
             fs::permissions(data / "prefs.sqlite", fs::perms::owner_read | fs::perms::owner_write);
         },
         "Permission denied", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir("unusable");
        const fs::path data = dir.path() / "data", outside = dir.path() / "outside";
        fs::create_directories(outside);
        seed(dir, data);
        GameProcess::Options options;
        if (k.asNobody && ::geteuid() == 0) {
            // Root reads whatever the mode says: the game plays as an ordinary owner would.
            const auto user = unprivilegedUser();
            if (!user) {
                std::cout << "skipped (" << k.name << "): no unprivileged user to play as\n";
                continue;
            }
            for (const auto& p : {data, data / "prefs.sqlite", data / "analytics.sqlite"})
                ASSERT_EQ(::chown(p.c_str(), *user, *user), 0);
            options.asUser = user;
        }
        k.make(data, outside);
        GameProcess game(playArgs(data, 2), dir.path(), options);
        Outcome o = finish(game, data);
        EXPECT_EQ(o.exitCode, 0) << o.errText();
        ASSERT_EQ(o.err.size(), 1u) << o.errText();
        expectClearLines(o, 1);
        EXPECT_NE(o.err[0].find(k.says), std::string::npos) << o.err[0];
        EXPECT_NE(o.err[0].find("progress will not be saved"), std::string::npos) << o.err[0];
        ASSERT_EQ(o.summary.size(), 2u);
        EXPECT_EQ(nlohmann::json::parse(o.summary[0])["level"], 1);
        EXPECT_EQ(asideCount(data), 0);
        k.repair(data, outside);
        EXPECT_EQ(dump(data), c.before);

        if (lightMode() && &k != &cases.front()) continue;
        GameProcess again(playArgs(data, 2), dir.path(), options);
        Outcome a = finish(again, data);
        EXPECT_TRUE(a.err.empty()) << a.errText();
        EXPECT_EQ(a.summary, c.summary);
        EXPECT_EQ(a.store, c.afterBoth);
    }
}

// A store whose content would run code: triggers that grow the file and change values, a
// view standing in for a table. Content can only be data: the triggers never fire, and a
// table that is a view is a layout that is not the game's.
TEST(StoreFaults, HostileStoreContentIsOnlyData) {
    const Clean& c = clean();
    TempDir dir("hostile-content");
    const fs::path data = dir.path() / "data";
    seed(dir, data);
    {
        Db db(data / "prefs.sqlite");
        ASSERT_TRUE(db.exec(
            "CREATE TABLE filler(x);"
            "CREATE TRIGGER grow AFTER UPDATE ON int_prefs BEGIN "
            "  INSERT INTO filler SELECT randomblob(100000) FROM (SELECT 1 UNION SELECT 2 UNION "
            "  SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION SELECT 7); END;"
            "CREATE TRIGGER reset AFTER INSERT ON int_prefs BEGIN "
            "  UPDATE int_prefs SET value = 1 WHERE key = 'CurrentLevelIndex'; END;"
            "CREATE TRIGGER spend BEFORE UPDATE ON int_prefs BEGIN "
            "  DELETE FROM float_prefs; END;"))
            << db.error();
    }
    const auto sizeBefore = fs::file_size(data / "prefs.sqlite");
    GameProcess game(playArgs(data, 2), dir.path());
    Outcome o = finish(game, data);
    EXPECT_EQ(o.exitCode, 0) << o.errText();
    EXPECT_TRUE(o.err.empty()) << o.errText();
    EXPECT_EQ(o.summary, c.summary);
    EXPECT_EQ(o.store, c.afterBoth) << join(o.store);
    EXPECT_LT(fs::file_size(data / "prefs.sqlite"), sizeBefore + 16384);
    Db db(data / "prefs.sqlite");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM filler"), "0");

    // int_prefs as a view over a table of the same columns.
    TempDir viewDir("hostile-view");
    const fs::path viewData = viewDir.path() / "data";
    seed(viewDir, viewData);
    {
        Db v(viewData / "prefs.sqlite");
        ASSERT_TRUE(
            v.exec("ALTER TABLE int_prefs RENAME TO real_ints;"
                   "CREATE VIEW int_prefs AS SELECT key, value FROM real_ints;"))
            << v.error();
    }
    GameProcess viewGame(playArgs(viewData, 1), viewDir.path());
    Outcome vo = finish(viewGame, viewData);
    EXPECT_EQ(vo.exitCode, 0) << vo.errText();
    ASSERT_EQ(vo.err.size(), 1u) << vo.errText();
    EXPECT_NE(vo.err[0].find("not a usable store"), std::string::npos) << vo.err[0];
    EXPECT_EQ(asideCount(viewData), 1);
}

// Every commit of both stores is durable when it returns: in the order of the system calls,
// the journal is synced before the store is written, the store is synced before the journal
// is deleted, and the folder is synced after the deletion, before anything else is written.
TEST(StoreFaults, EveryCommitIsSyncedThroughToTheFolder) {
    TempDir dir("durable");
    const fs::path data = dir.path() / "data";
    seed(dir, data);
    const fs::path traceFile = dir.path() / "calls";
    const fs::path folder = fs::canonical(data);
    GameProcess game(playArgs(data, 1), dir.path(), {.trace = traceFile, .traceUnder = folder});
    ASSERT_EQ(game.wait(), 0) << game.stderrText();
    std::vector<std::pair<std::string, std::string>> calls;
    {
        std::ifstream in(traceFile);
        for (std::string call, path; in >> call >> path;) calls.emplace_back(call, path);
    }
    for (const char* name : {"prefs.sqlite", "analytics.sqlite"}) {
        SCOPED_TRACE(name);
        const std::string store = (folder / name).string(), journal = store + "-journal";
        int commits = 0;
        bool journalDirty = false, storeDirty = false, folderOwed = false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto& [call, path] = calls[i];
            if (call == "write" && path == journal) {
                EXPECT_FALSE(folderOwed) << "written before the folder was synced, call " << i;
                journalDirty = true;
            } else if (call == "write" && path == store) {
                EXPECT_FALSE(journalDirty)
                    << "the store written before its journal was synced, call " << i;
                EXPECT_FALSE(folderOwed) << "written before the folder was synced, call " << i;
                storeDirty = true;
            } else if (call == "sync" && path == journal) {
                journalDirty = false;
            } else if (call == "sync" && path == store) {
                storeDirty = false;
            } else if (call == "unlink" && path == journal) {
                EXPECT_FALSE(storeDirty)
                    << "the journal deleted before the store was synced, call " << i;
                folderOwed = true;
                ++commits;
            } else if (call == "sync" && path == folder.string()) {
                folderOwed = false;
            }
        }
        EXPECT_FALSE(folderOwed) << "the last commit's deletion was never synced";
        EXPECT_GT(commits, 0) << "no commit was traced";
    }
}
