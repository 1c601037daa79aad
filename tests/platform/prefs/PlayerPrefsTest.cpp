/*
 * Exercises the key-value store behind PlayerPrefs against real SQLite files in a scratch
 * directory. The store is reached through static calls, so a test opens it on the fixture's
 * directory, writes, closes and reopens to see what reached the disk. Damaged or oddly typed files
 * are written with raw SQL or file operations before the open, since that is when the store judges
 * its file. The fixture closes the store before deleting the directory, so one test's state does
 * not reach the next.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/PlayerPrefs.h"

namespace fs = std::filesystem;
using pg::PlayerPrefs;

namespace {

struct PrefsFixture : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id plus test name keeps test binaries running at the same time out of each
        // other's directories.
        dir = fs::temp_directory_path() /
              ("pg-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Also run between the cases of a table-driven test, so it must wipe what an earlier round
        // left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        PlayerPrefs::close();
        fs::remove_all(dir);
    }
    fs::path store() const { return dir / "prefs.sqlite"; }
    // Counts files the store has moved out of the way. rfind with position 0 can match only at the
    // start, so it is a prefix test.
    int asideCount() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) ++n;
        return n;
    }
    // Goes to the file through its own SQLite connection, bypassing PlayerPrefs. sqlite3_open
    // creates a missing file, so this can build a store from nothing.
    void sql(const std::string& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

}  // namespace

TEST_F(PrefsFixture, DefaultsKindsAndDurability) {
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 1), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("SaveencreAmount", 0.5f), 0.5f);
    PlayerPrefs::setInt("Score", 42);
    PlayerPrefs::setFloat("Ink", 2.5f);
    // Integer and float keys are separate kinds: asking for the other kind is a miss.
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("Score", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::getInt("Ink", -1), -1);
    PlayerPrefs::close();
    // Reopening makes the next reads come from the file instead of from anything held in memory.
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 42);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("Ink", 0.0f), 2.5f);
}

TEST_F(PrefsFixture, KeysAreDataNotSql) {
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    // Pasted into a quoted VALUES list, this key would end the statement and drop the table, and
    // the Score checks below would fail.
    const std::string evil = "x'); DROP TABLE int_prefs; --";
    PlayerPrefs::setInt(evil, 5);
    PlayerPrefs::setInt("Score", 1);
    EXPECT_EQ(PlayerPrefs::getInt(evil, 0), 5);
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 1);
}

TEST_F(PrefsFixture, BatchLandsWholeOrNotAtAll) {
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    PlayerPrefs::setInt("CurrentLevelIndex", 3);
    PlayerPrefs::setInt("Score", 10);
    // Closed before the fork because an SQLite connection must not be carried into a child
    // process.
    PlayerPrefs::close();

    // A process that dies in the middle of a batch leaves the old values.
    pid_t pid = ::fork();
    if (pid == 0) {
        PlayerPrefs::open(dir.string());
        // On the heap and never deleted, so no destructor can end the batch before the process
        // dies.
        pg::PrefsBatch* batch = new pg::PrefsBatch();
        PlayerPrefs::setInt("CurrentLevelIndex", 4);
        PlayerPrefs::setInt("Score", 99);
        (void)batch;
        ::_exit(0);  // no commit, no destructors
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 0), 3);
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 10);

    {
        pg::PrefsBatch batch;
        PlayerPrefs::setInt("CurrentLevelIndex", 4);
        PlayerPrefs::setInt("Score", 99);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 0), 4);
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 99);
}

TEST_F(PrefsFixture, UnusableFilesAreKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(PrefsFixture&)> damage;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](PrefsFixture& f) {
             std::ofstream(f.store()) << "this is not a database at all, just some words";
         }},
        {"truncated",
         [](PrefsFixture& f) {
             f.sql(
                 "CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "CREATE TABLE big(x);");
             for (int i = 0; i < 200; ++i) f.sql("INSERT INTO big VALUES(randomblob(1000))");
             // Half the size plus 100 bytes ends partway through a page, while the start of the
             // file, with its database header, stays intact.
             fs::resize_file(f.store(), fs::file_size(f.store()) / 2 + 100);
         }},
        {"wrong layout",
         [](PrefsFixture& f) { f.sql("CREATE TABLE int_prefs(name TEXT, amount BLOB)"); }},
        {"wrong column types",
         [](PrefsFixture& f) {
             // Every integer written here would come back as text, and read as missing.
             f.sql(
                 "CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                 "CREATE TABLE float_prefs(key TEXT PRIMARY KEY, value REAL NOT NULL);");
         }},
    };
    for (const auto& c : cases) {
        // Empties the directory for each case; otherwise files set aside earlier would add up and
        // the count of 1 would fail from the second case on.
        SetUp();
        c.damage(*this);
        EXPECT_TRUE(PlayerPrefs::open(dir.string())) << c.name;
        EXPECT_EQ(asideCount(), 1) << c.name;
        EXPECT_EQ(PlayerPrefs::getInt("CurrentLevelIndex", 1), 1) << c.name;
        PlayerPrefs::setInt("Score", 7);
        EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 7) << c.name;
        PlayerPrefs::close();
    }
}

TEST_F(PrefsFixture, ValuesOfTheWrongTypeReadAsMissing) {
    // SQLite column types are only affinities: 'lots' stays text in an INTEGER column and the blob
    // stays a blob in a REAL one. 99999999999 is stored as an integer but exceeds the 32-bit
    // maximum of 2147483647.
    sql("CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE float_prefs(key TEXT PRIMARY KEY, value REAL NOT NULL);"
        "INSERT INTO int_prefs VALUES('Score', 'lots');"
        "INSERT INTO int_prefs VALUES('NbDiams', 99999999999);"
        "INSERT INTO float_prefs VALUES('SaveencreAmount', x'00ff');");
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    // Bad values in a sound layout cost only those keys; the file itself is not set aside.
    EXPECT_EQ(asideCount(), 0);
    EXPECT_EQ(PlayerPrefs::getInt("Score", 3), 3);
    EXPECT_EQ(PlayerPrefs::getInt("NbDiams", 0), 0);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("SaveencreAmount", 0.0f), 0.0f);
}

TEST_F(PrefsFixture, AReadOnlyStoreKeepsItsValuesAndTheGameGoesOn) {
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    PlayerPrefs::setInt("Score", 5);
    PlayerPrefs::close();
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    fs::permissions(store(), fs::perms::owner_read);
    // Without write permission on the directory, no journal can be created and the store cannot be
    // renamed; the execute bit still lets the file be reached.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    PlayerPrefs::open(dir.string());
    PlayerPrefs::setInt("Score", 6);  // kept in memory: the open said nothing is saved
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 6);
    PlayerPrefs::close();
    // Write permission has to return before TearDown can delete the directory's contents.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(store(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    // The 6 lived only in memory, so the file still holds 5.
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 5);
}

TEST_F(PrefsFixture, NonFiniteFloatsReadAsMissingAndKeepTheirBatchWhole) {
    // SQLite reads 1e999 as infinity. -1e300 is a finite double but lies far beyond a float's
    // range of about 3.4e38, so it must count as missing too.
    sql("CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE float_prefs(key TEXT PRIMARY KEY, value REAL NOT NULL);"
        "INSERT INTO float_prefs VALUES('Inf', 1e999);"
        "INSERT INTO float_prefs VALUES('BeyondFloat', -1e300);");
    ASSERT_TRUE(PlayerPrefs::open(dir.string()));
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("Inf", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("BeyondFloat", 1.5f), 1.5f);

    // Gives the key a real value first, so the checks below can tell a removed key from one left
    // at 3.0.
    PlayerPrefs::setFloat("SaveencreAmount", 3.0f);
    {
        pg::PrefsBatch batch;
        PlayerPrefs::setInt("Score", 12);
        // SQLite turns a bound NaN into NULL, which a NOT NULL column refuses; the commit must
        // succeed all the same and keep Score.
        PlayerPrefs::setFloat("SaveencreAmount", std::nanf(""));
        PlayerPrefs::setFloat("Other", -INFINITY);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(PlayerPrefs::getInt("Score", 0), 12);
    EXPECT_FALSE(PlayerPrefs::hasKey("SaveencreAmount"));
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("SaveencreAmount", 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::getFloat("Other", 0.25f), 0.25f);
}
