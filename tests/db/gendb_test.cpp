// GenDB on every engine: cursors, NULLs, row counts, quoting, transactions, locks, prefix;
// read-only queries and connections, French error texts, passwords kept out of them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "host/base/env.h"
#include "host/base/text.h"
#include "host/db/gendb.h"
#include "tests/support/testdb.h"

using testing_support::TestDb;

namespace {

class GenDbTest : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { t_ = std::make_unique<TestDb>(GetParam(), true); }
    GenDB& db() { return t_->db(); }
    void Exec(const std::string& sql) { ASSERT_EQ(db().dbExecute(sql), 0) << db().dbLastError(); }
    void AddAccount(long id, const std::string& last, const std::string& first) {
        Exec("INSERT INTO ACCOUNT (ACC_ID, ACC_LNAME, ACC_PNAME) VALUES (" + std::to_string(id) +
             ", " + host::SqlQuote(last) + ", " + host::SqlQuote(first) + ")");
    }
    void AddPatient(long id, long acc, const std::string& first) {
        Exec("INSERT INTO PATIENT (PAT_ID, PAT_ACCID, PAT_PNAME) VALUES (" + std::to_string(id) +
             ", " + std::to_string(acc) + ", " + host::SqlQuote(first) + ")");
    }
    std::unique_ptr<TestDb> t_;
};

TEST_P(GenDbTest, NestedCursorsWalkIndependently) {
    AddAccount(1, "Tremblay", "Luc");
    AddAccount(2, "Gagnon", "Marie");
    AddPatient(10, 1, "Luc");
    AddPatient(11, 1, "Léa");
    AddPatient(20, 2, "Marie");

    std::string seen;
    ASSERT_EQ(db().dbOpen("SELECT ACC_ID, ACC_LNAME FROM ACCOUNT ORDER BY ACC_ID", 44), 0);
    for (int r = db().dbFetch(0, 44); r == 0; r = db().dbFetch(1, 44)) {
        long acc = 0;
        char name[26];
        db().dbGetLong(1, &acc, 44);
        db().dbGetString(2, name, sizeof name, 44);
        seen += name;
        seen += ":";
        ASSERT_EQ(db().dbOpen("SELECT PAT_PNAME FROM PATIENT WHERE PAT_ACCID = " +
                                  std::to_string(acc) + " ORDER BY PAT_ID",
                              105),
                  0);
        for (int p = db().dbFetch(0, 105); p == 0; p = db().dbFetch(1, 105)) {
            std::string first;
            db().dbGetField(1, &first, 105);
            seen += first + ",";
        }
        db().dbClose(105);
        seen += ";";
    }
    EXPECT_EQ(db().dbFetch(1, 44), 100);  // stays at the end
    db().dbClose(44);
    EXPECT_EQ(seen, "Tremblay:Luc,Léa,;Gagnon:Marie,;");
}

TEST_P(GenDbTest, NullsReadAsEmptyAndZero) {
    Exec("INSERT INTO ACCOUNT (ACC_ID, ACC_LNAME, ACC_SYS_INACTIVE) VALUES (7, NULL, NULL)");
    ASSERT_EQ(db().dbOpen("SELECT MAX(ACC_LNAME), MAX(ACC_SYS_INACTIVE), SUM(ACC_PAT_BAL), "
                          "MAX(ACC_ID) FROM ACCOUNT WHERE ACC_ID = 99",
                          1),
              0);
    ASSERT_EQ(db().dbFetch(0, 1), 0);  // an aggregate over no rows gives one row of NULLs
    char text[10] = "garbage";
    long n = 42;
    char c = 'x';
    short s = 5;
    EXPECT_EQ(db().dbGetString(1, text, sizeof text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(db().dbGetChar(2, &c, 1), 0);
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(db().dbGetLong(3, &n, 1), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(db().dbGetShort(4, &s, 1), 0);
    EXPECT_EQ(s, 0);
    // Out-of-range columns fail without touching memory beyond the buffers.
    EXPECT_NE(db().dbGetLong(5, &n, 1), 0);
    EXPECT_NE(db().dbGetString(0, text, sizeof text, 1), 0);
    db().dbClose(1);

    // The reports' condition on an inactive flag that may be NULL.
    EXPECT_EQ(db().QueryInt("SELECT COUNT(0) FROM ACCOUNT WHERE ACC_DELETE_DATE = 0 AND "
                            "(ACC_SYS_INACTIVE = 'N' OR ACC_SYS_INACTIVE IS NULL)"),
              1);
}

TEST_P(GenDbTest, RowCountKeepsThePosition) {
    for (int i = 1; i <= 5; ++i)
        AddAccount(i, "Nom" + std::to_string(i), "P");
    ASSERT_EQ(db().dbOpen("SELECT ACC_ID FROM ACCOUNT ORDER BY ACC_ID", 3), 0);
    long count = -1;
    ASSERT_EQ(db().dbRowCount(&count, 3), 0);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(db().dbFetch(0, 3), 0);
    ASSERT_EQ(db().dbFetch(1, 3), 0);
    ASSERT_EQ(db().dbRowCount(&count, 3), 0);  // asked again in the middle of the walk
    EXPECT_EQ(count, 5);
    long id = 0;
    db().dbGetLong(1, &id, 3);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(db().dbFetch(1, 3), 0);
    db().dbGetLong(1, &id, 3);
    EXPECT_EQ(id, 3);
    ASSERT_EQ(db().dbFetch(0, 3), 0);  // back to the first row
    db().dbGetLong(1, &id, 3);
    EXPECT_EQ(id, 1);
    db().dbClose(3);
    EXPECT_EQ(db().dbFetch(0, 3), -1);  // closed

    // A counted result is held in memory: its values read as they would from the engine.
    AddAccount(6, "Bélanger", "Zoé");
    ASSERT_EQ(db().dbOpen("SELECT ACC_ID, ACC_LNAME, NULL, ACC_ID * -1000000000000, 2.5 FROM "
                          "ACCOUNT WHERE ACC_ID >= 5 ORDER BY ACC_ID",
                          3),
              0);
    ASSERT_EQ(db().dbRowCount(&count, 3), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(db().dbFetch(1, 3), 0);
    ASSERT_EQ(db().dbFetch(1, 3), 0);  // the second row
    std::string name, big, missing = "x";
    long number = 0;
    db().dbGetField(2, &name, 3);
    db().dbGetField(3, &missing, 3);
    db().dbGetField(4, &big, 3);
    db().dbGetLong(4, &number, 3);
    EXPECT_EQ(name, "Bélanger");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(big, "-6000000000000");
    EXPECT_EQ(number, -6000000000000L);
    EXPECT_EQ(db().dbFetch(1, 3), 100);  // the end
    db().dbClose(3);
}

TEST_P(GenDbTest, QuotedTextIsDataNeverSql) {
    AddAccount(1, "O'Brien", "Seán");
    AddAccount(2, "'); DROP TABLE ACCOUNT--", "Éloïse");
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 2);
    EXPECT_EQ(db().QueryText("SELECT ACC_PNAME FROM ACCOUNT WHERE ACC_LNAME = " +
                             host::SqlQuote("O'Brien")),
              "Seán");
    // The module's own pattern: the text between quotes it writes itself.
    EXPECT_EQ(db().QueryInt("SELECT ACC_ID FROM ACCOUNT WHERE ACC_LNAME = '" +
                            host::SqlText("'); DROP TABLE ACCOUNT--") + "'"),
              2);
    // Invalid UTF-8 and NUL bytes are repaired rather than refused.
    AddAccount(3, std::string("Caf\xE9\0x", 6), "A");
    EXPECT_EQ(db().QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = 3"),
              "Café"
              "x");
}

TEST_P(GenDbTest, StringsAreCutWithoutSplittingCharacters) {
    AddAccount(1, "Hébert-Éthier", "É");
    char buf[4];
    ASSERT_EQ(db().dbOpen("SELECT ACC_LNAME FROM ACCOUNT", 1), 0);
    ASSERT_EQ(db().dbFetch(0, 1), 0);
    db().dbGetString(1, buf, sizeof buf, 1);
    EXPECT_STREQ(buf, "Hé");  // "Héb" would need 4 bytes and the terminator
    db().dbClose(1);
}

TEST_P(GenDbTest, NegationAndQueriesAsTheReportsWriteThem) {
    Exec(
        "INSERT INTO ACCOUNT (ACC_ID, ACC_LNAME, ACC_STATUS, ACC_SYS_INACTIVE) VALUES "
        "(1, 'A', 'D', 'Y'), (2, 'B', 'D', 'N'), (3, 'C', 'A', 'N')");
    ASSERT_EQ(db().dbOpen("select acc_id from Account where (!(acc_status = 'D' and "
                          "acc_sys_inactive = 'Y')) order by ACC_LNAME, ACC_PNAME",
                          9),
              0)
        << db().dbLastError();
    std::string ids;
    for (int r = db().dbFetch(0, 9); r == 0; r = db().dbFetch(1, 9)) {
        long id;
        db().dbGetLong(1, &id, 9);
        ids += std::to_string(id);
    }
    db().dbClose(9);
    EXPECT_EQ(ids, "23");
    // LIKE compares case as both engines do here.
    Exec("INSERT INTO PATCLM (PCLM_ID, PCLM_STATUS) VALUES (1, 'C')");
    Exec("INSERT INTO CLMTRT (CTRT_ID, CTRT_PCLMID, CTRT_STATUS) VALUES (1, 1, 'C')");
    Exec("INSERT INTO CLMTRT (CTRT_ID, CTRT_PCLMID, CTRT_STATUS) VALUES (2, 1, 'c')");
    EXPECT_EQ(db().QueryInt("SELECT COUNT(0) FROM CLMTRT WHERE CTRT_STATUS LIKE 'C%'"), 1);
}

TEST_P(GenDbTest, StatementShapesAreCompiledOnce) {
    for (int i = 1; i <= 20; ++i)
        AddAccount(i, "N" + std::to_string(i), "P");
    const auto before = db().cache_stats();
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(
            db().QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = " + std::to_string(i)),
            "N" + std::to_string(i));
    }
    const auto after = db().cache_stats();
    EXPECT_LE(after.prepared - before.prepared, 1);
    EXPECT_GE(after.reused - before.reused, 19);
}

TEST_P(GenDbTest, FailedWorkIsRolledBackWhole) {
    AddAccount(1, "Avant", "A");
    {
        host::DbTransaction tx(db());
        ASSERT_TRUE(tx.ok());
        Exec("UPDATE ACCOUNT SET ACC_PAT_BAL = 500 WHERE ACC_ID = 1");
        AddAccount(2, "Pendant", "B");
        // A duplicate key fails; the transaction is abandoned, not committed.
        EXPECT_NE(db().dbExecute("INSERT INTO ACCOUNT (ACC_ID) VALUES (1)"), 0);
        EXPECT_NE(db().dbLastError(), nullptr);
    }
    EXPECT_EQ(db().TransactionDepth(), 0);
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 1);
    EXPECT_EQ(db().QueryInt("SELECT ACC_PAT_BAL FROM ACCOUNT WHERE ACC_ID = 1"), 0);

    // A nested scope rolls back alone; the outer one commits.
    {
        host::DbTransaction outer(db());
        AddAccount(3, "Externe", "C");
        {
            host::DbTransaction inner(db());
            AddAccount(4, "Interne", "D");
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_ID = 3"), 1);
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_ID = 4"), 0);
}

TEST_P(GenDbTest, ExcludingLockKeepsOtherWorkstationsOut) {
    auto other = t_->OpenAnother();
    ASSERT_TRUE(other);
    other->SetLockWaitSeconds(0);
    ASSERT_TRUE(db().Lock("DAYEND", 3));
    ASSERT_TRUE(db().Lock("DAYEND", 3));  // counted
    EXPECT_FALSE(other->Lock("DAYEND", 3));
    EXPECT_TRUE(db().Unlock("DAYEND", 3));
    EXPECT_FALSE(other->Lock("DAYEND", 3));  // still held once
    EXPECT_TRUE(db().Unlock("DAYEND", 3));
    EXPECT_TRUE(other->Lock("DAYEND", 3));
    EXPECT_TRUE(other->Unlock("DAYEND", 3));
    EXPECT_FALSE(db().Unlock("DAYEND", 3));  // nothing left to release
}

TEST_P(GenDbTest, WritesUnderALockAreKept) {
    ASSERT_TRUE(db().Lock("ACCOUNT", 3));
    AddAccount(1, "Verrou", "V");
    ASSERT_TRUE(db().Unlock("ACCOUNT", 3));
    auto other = t_->OpenAnother();
    EXPECT_EQ(other->QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 1);
}

TEST_P(GenDbTest, BulkLoadsRowsAndRefusesShortRows) {
    {
        auto bulk = db().Bulk("DAYSHT", {"DSHT_ID", "DSHT_DATE", "DSHT_SORTID", "DSHT_PRODUCER"});
        ASSERT_TRUE(bulk);
        for (int i = 1; i <= 2000; ++i) {
            bulk->Int(i).Int(20240100 + i % 28 + 1).Text(i % 2 ? "F" : "L").Text("D\t\\");
            ASSERT_TRUE(bulk->EndRow()) << bulk->Error();
        }
        ASSERT_TRUE(bulk->Finish()) << bulk->Error();
    }
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM DAYSHT"), 2000);
    EXPECT_EQ(db().QueryText("SELECT DSHT_PRODUCER FROM DAYSHT WHERE DSHT_ID = 5"), "D\t\\");
    auto bad = db().Bulk("DAYSHT", {"DSHT_ID", "DSHT_DATE"});
    ASSERT_TRUE(bad);
    bad->Int(99999);
    EXPECT_FALSE(bad->EndRow());
    EXPECT_FALSE(bad->Error().empty());
}

// Streams: more rows than one chunk, read beside ordinary cursors and a second stream; the
// numbers of every width, negative ones and NULLs decode as the ordinary cursor reads them.
TEST_P(GenDbTest, StreamsReadEveryRowOnceBesideOtherCursors) {
    {
        auto bulk = db().Bulk("DAYSHT", {"DSHT_ID", "DSHT_DATE", "DSHT_SORTID", "DSHT_PRODUCER"});
        ASSERT_TRUE(bulk);
        for (int i = 1; i <= 9001; ++i) {
            bulk->Int(i)
                .Int(i % 3 == 0 ? -i : i)
                .Text(i % 2 ? "F" : "L")
                .Text("é" + std::to_string(i % 90 + 10));
            ASSERT_TRUE(bulk->EndRow()) << bulk->Error();
        }
        ASSERT_TRUE(bulk->Finish()) << bulk->Error();
    }
    ASSERT_EQ(db().dbOpenStream("SELECT DSHT_ID, DSHT_DATE, DSHT_PRODUCER FROM DAYSHT WHERE "
                                "DSHT_SORTID = ? ORDER BY DSHT_ID",
                                {"F"}, 3),
              0)
        << db().dbLastError();
    ASSERT_EQ(
        db().dbOpenStream("SELECT DSHT_ID, CAST(DSHT_ID AS BIGINT) * 1000000000, "
                          "CAST(NULL AS INTEGER) FROM DAYSHT WHERE DSHT_SORTID = 'L' ORDER BY "
                          "DSHT_ID",
                          {}, 4),
        0)
        << db().dbLastError();
    host::DbCursor& odd = *db().Cursor(3);
    host::DbCursor& even = *db().Cursor(4);
    long rows = 0, evens = 0;
    int64_t sum = 0;
    int r, e = even.Fetch(true);
    for (r = odd.Fetch(true); r == 0; r = odd.Fetch(false)) {
        const long id = static_cast<long>(odd.Int(1));
        ASSERT_EQ(id % 2, 1);
        ASSERT_EQ(odd.Int(2), id % 3 == 0 ? -id : id);
        ASSERT_EQ(odd.Text(3), "é" + std::to_string(id % 90 + 10));
        ASSERT_EQ(odd.Text(1), std::to_string(id));
        sum += odd.Int(2);
        ++rows;
        // The even stream moves one row for each odd one; an ordinary query runs between.
        if (e == 0) {
            ASSERT_EQ(even.Int(1), id + 1);
            ASSERT_EQ(even.Int(2), (id + 1) * 1000000000LL);
            ASSERT_TRUE(even.IsNull(3));
            ASSERT_EQ(even.Int(3), 0);
            ++evens;
            e = even.Fetch(false);
        }
        if (rows % 1000 == 0) {
            ASSERT_EQ(
                db().QueryInt("SELECT COUNT(*) FROM DAYSHT WHERE DSHT_ID <= " + std::to_string(id)),
                id);
        }
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(rows, 4501);
    EXPECT_EQ(evens, 4500);
    EXPECT_EQ(e, 1);
    // The odd ids, those divisible by 3 taken off.
    int64_t want = 0;
    for (long i = 1; i <= 9001; i += 2)
        want += i % 3 == 0 ? -i : i;
    EXPECT_EQ(sum, want);
    db().dbClose(3);
    db().dbClose(4);
    // Once closed, the connection is as before: writes commit, no transaction is left open.
    EXPECT_EQ(db().TransactionDepth(), 0);
    // More streams at once than connections are kept idle for them, each closed early, some
    // before their first row: every one reads its own rows.
    for (int round = 0; round < 2; ++round) {
        for (int c = 10; c < 22; ++c)
            ASSERT_EQ(db().dbOpenStream("SELECT DSHT_ID FROM DAYSHT WHERE DSHT_ID > ? ORDER BY "
                                        "DSHT_ID",
                                        {static_cast<int64_t>(c * 100)}, c),
                      0)
                << db().dbLastError();
        for (int c = 10; c < 22; ++c) {
            if (c % 3 == 0) continue;
            ASSERT_EQ(db().Cursor(c)->Fetch(true), 0);
            EXPECT_EQ(db().Cursor(c)->Int(1), c * 100 + 1);
        }
        for (int c = 10; c < 22; ++c)
            db().dbClose(c);
    }
    Exec("DELETE FROM DAYSHT WHERE DSHT_ID > 9000");
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM DAYSHT"), 9000);
}

TEST_P(GenDbTest, StreamsRefuseBadTextAndLeaveTheCallersTransactionUsable) {
    EXPECT_NE(db().dbOpenStream("SELECT NO_SUCH_COLUMN FROM ACCOUNT", {}, 1), 0);
    EXPECT_NE(db().dbLastError(), nullptr);
    EXPECT_NE(db().dbOpenStream("DELETE FROM ACCOUNT", {}, 1), 0);
    EXPECT_EQ(db().TransactionDepth(), 0);
    host::DbTransaction tx(db());
    AddAccount(5, "Roy", "Anne");
    ASSERT_EQ(db().dbOpenStream("SELECT ACC_LNAME FROM ACCOUNT", {}, 2), 0) << db().dbLastError();
    ASSERT_EQ(db().Cursor(2)->Fetch(true), 0);
    EXPECT_EQ(db().Cursor(2)->Text(1), "Roy");  // the caller's uncommitted row
    db().dbClose(2);
    EXPECT_EQ(db().TransactionDepth(), 1);
    ASSERT_TRUE(tx.Commit());
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 1);
}

// A stream's values (a quote in a name, a number against a number column, a null) and a
// text that ends in a semicolon or a comment read as the same statement would; an error the
// server meets in the middle of the rows ends the stream with it, and the next stream reads.
TEST_P(GenDbTest, StreamsTakeValuesCommentsAndErrorsInTheMiddle) {
    AddAccount(1, "O'Brien", "Un");
    AddAccount(2, "D'Arcy", "Deux");
    AddAccount(3, "Roy", "Trois");
    auto names = [&](const std::string& sql, const std::vector<host::SqlValue>& params) {
        std::string out;
        if (db().dbOpenStream(sql, params, 5) != 0)
            return "refused: " + std::string(db().dbLastError() ? db().dbLastError() : "");
        host::DbCursor& c = *db().Cursor(5);
        int r;
        for (r = c.Fetch(true); r == 0; r = c.Fetch(false))
            out += std::string(c.Text(1)) + "|";
        db().dbClose(5);
        return r < 0 ? "failed: " + out : out;
    };
    EXPECT_EQ(names("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_LNAME = ?", {"O'Brien"}), "O'Brien|");
    EXPECT_EQ(names("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID >= ? ORDER BY ACC_ID;", {2L}),
              "D'Arcy|Roy|");
    EXPECT_EQ(names("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_LNAME <> 'Roy' AND ACC_ID <> ? "
                    "ORDER BY ACC_ID -- the last",
                    {host::SqlValue()}),
              "");  // a comparison with null holds for no row
    EXPECT_EQ(
        names("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_PNAME LIKE ? ORDER BY ACC_ID", {"%r%"}),
        "Roy|");
    if (db().engine() == GenDB::Engine::PostgreSQL) {
        // Rows come until the server divides by zero on the third.
        const std::string failed = names(
            "SELECT ACC_LNAME || CAST(1 / (3 - ACC_ID) AS VARCHAR) FROM ACCOUNT ORDER BY ACC_ID",
            {});
        EXPECT_EQ(failed.rfind("failed: ", 0), 0u) << failed;
        const std::string error = db().dbLastError() ? db().dbLastError() : "";
        EXPECT_NE(error.find("division"), std::string::npos) << error;
    }
    // A statement that would write is refused, and writes nothing.
    EXPECT_EQ(
        names("WITH gone AS (DELETE FROM ACCOUNT RETURNING ACC_ID) SELECT ACC_ID FROM gone", {})
            .rfind("refused: ", 0),
        0u);
    EXPECT_EQ(names("SELECT ACC_LNAME FROM ACCOUNT ORDER BY ACC_ID", {}), "O'Brien|D'Arcy|Roy|");
    EXPECT_EQ(db().TransactionDepth(), 0);
}

TEST_P(GenDbTest, TablePrefixNamesEveryTable) {
    TestDb prefixed(GetParam(), true, "ND_");
    EXPECT_STREQ(prefixed->dbTablePrefix(), "ND_");
    ASSERT_EQ(prefixed->dbExecute("INSERT INTO ND_ACCOUNT (ACC_ID, ACC_LNAME) VALUES (1, 'X')"), 0);
    EXPECT_EQ(prefixed->QueryInt(std::string("SELECT COUNT(*) FROM ") + prefixed->dbTablePrefix() +
                                 "ACCOUNT"),
              1);
    EXPECT_TRUE(host::SchemaExists(prefixed.db()));
    EXPECT_NE(prefixed->dbOpen("SELECT COUNT(*) FROM ACCOUNT", 1), 0);  // unprefixed: absent
}

TEST_P(GenDbTest, CommentsQuotedNamesAndEscapesDoNotBreakLifting) {
    AddAccount(1, "a", "Un");
    AddAccount(2, "b", "Deux");
    AddAccount(3, "O'Brien", "Trois");
    // A quote inside a comment once opened a string that never ended.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_LNAME <> /* = 'a */ 'b'"),
                  2)
            << db().dbLastError();
    EXPECT_EQ(db().QueryText("SELECT ACC_PNAME AS \"l'usager\" FROM ACCOUNT -- l'autre\n"
                             "WHERE ACC_ID = 2"),
              "Deux")
        << db().dbLastError();
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_LNAME = 'O''Brien'"), 1);
    if (GetParam() == "postgresql") {
        EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_LNAME = E'O\\'Brien'"), 1)
            << db().dbLastError();
        EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_LNAME = $$O'Brien$$"), 1)
            << db().dbLastError();
    }
}

// Queries as the reports write them, with the comments, quoted names and quoted text that
// the tokenizer must see through: lifting their literals never changes their rows.
TEST_P(GenDbTest, LiftingNeverChangesWhatAQueryReturns) {
    const bool pg = GetParam() == "postgresql";
    const std::vector<std::string> names = {"O'Brien", "Tremblay", "a--b", "c/*d", "e;f", "g?h",
                                            "$$i",     "Hébert",   "''",   "x*/y", "Roy"};
    for (size_t i = 0; i < names.size(); ++i)
        Exec("INSERT INTO ACCOUNT (ACC_ID, ACC_LNAME, ACC_PNAME, ACC_PAT_BAL) VALUES (" +
             std::to_string(i + 1) + ", " + host::SqlQuote(names[i]) + ", " +
             host::SqlQuote(names[(i * 5) % names.size()]) + ", " + std::to_string(i * 250) + ")");
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto gap = [&]() -> std::string {
        switch (pick(6)) {
            case 0:
                return " /* l'état = 'x' ; */ ";
            case 1:
                return " -- l'an ; 'y\n ";
            default:
                return " ";
        }
    };
    auto text = [&]() -> std::string {
        const std::string& name = names[pick(names.size())];
        if (pg && pick(4) == 0) {
            std::string escaped = "E'";
            for (char c : name)
                escaped += c == '\'' ? std::string("\\'") : std::string(1, c);
            return escaped + "'";
        }
        if (pg && pick(4) == 0 && name.find('$') == std::string::npos) return "$q$" + name + "$q$";
        return host::SqlQuote(name);
    };
    const char* ops[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
    auto term = [&]() -> std::string {
        const std::string op = ops[pick(7)];
        switch (pick(6)) {
            case 0:
                return "ACC_ID" + gap() + op + gap() + std::to_string(pick(14));
            case 1: {
                const char* decimals[] = {".5", ".1", ".25", ".0000001"};
                return "ACC_PAT_BAL " + op + " " + std::to_string(pick(3000)) + decimals[pick(4)];
            }
            case 2:
                return "ACC_LNAME" + gap() + op + gap() + text();
            case 3:
                return "\"acc_pname\" " + op + " " + text();
            case 4:
                if (pick(2)) return "ACC_ID " + op + " '" + std::to_string(pick(14)) + "'";
                return "ACC_LNAME LIKE " +
                       host::SqlQuote(names[pick(names.size())].substr(0, 1) + "%");
            default:
                return "!(ACC_ID IN (1, " + std::to_string(pick(12)) + ") AND ACC_PNAME <> " +
                       text() + ")";
        }
    };
    int compared = 0;
    for (int q = 0; q < 300; ++q) {
        std::string where = term();
        for (size_t k = pick(3); k > 0; --k)
            where += (pick(2) ? " AND " : " OR ") + term();
        const std::string sql =
            "SELECT ACC_ID FROM ACCOUNT WHERE" + gap() + where + gap() + "ORDER BY ACC_ID";
        std::string rows[2];
        for (int lift = 0; lift < 2; ++lift) {
            db().SetLiteralLifting(lift == 1);
            if (db().dbOpen(sql, 3) != 0) {
                rows[lift] = std::string("erreur ") + db().dbLastError();
                continue;
            }
            for (int r = db().dbFetch(0, 3); r == 0; r = db().dbFetch(1, 3)) {
                long id = 0;
                db().dbGetLong(1, &id, 3);
                rows[lift] += std::to_string(id) + ",";
            }
            db().dbClose(3);
        }
        db().SetLiteralLifting(true);
        EXPECT_EQ(rows[0].rfind("erreur", 0), std::string::npos) << sql << "\n" << rows[0];
        EXPECT_EQ(rows[1], rows[0]) << sql;
        ++compared;
    }
    EXPECT_EQ(compared, 300);
}

TEST_P(GenDbTest, EngineErrorsAreFrenchSentencesWithTheEngineTextAsDetail) {
    const std::string engine = GetParam() == "sqlite" ? "SQLite" : "PostgreSQL";
    EXPECT_NE(db().dbOpen("SELECT NO_SUCH_COLUMN FROM ACCOUNT", 1), 0);
    std::string e = db().dbLastError();
    EXPECT_EQ(e.rfind("la base refuse la requête (" + engine + " : ", 0), 0) << e;
    EXPECT_NE(host::ToUpper(e).find("NO_SUCH_COLUMN"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    // The next success clears it; an empty table, a cursor never opened, no text at all.
    EXPECT_EQ(db().dbOpen("SELECT ACC_ID FROM ACCOUNT", 1), 0);
    EXPECT_EQ(db().dbLastError(), nullptr);
    EXPECT_EQ(db().dbFetch(0, 1), 100);
    EXPECT_EQ(db().dbFetch(0, 77), -1);
    EXPECT_NE(db().dbExecute(static_cast<const char*>(nullptr)), 0);

    AddAccount(1, "Avant", "A");
    EXPECT_NE(db().dbExecute("INSERT INTO ACCOUNT (ACC_ID) VALUES (1)"), 0);
    e = db().dbLastError();
    EXPECT_TRUE(e.rfind("l'instruction a échoué (" + engine + " : ", 0) == 0 ||
                e.rfind("la base refuse la requête (" + engine + " : ", 0) == 0)
        << e;

    // Malformed text never reaches the engine.
    EXPECT_NE(db().dbOpen("SELECT ACC_ID FROM ACCOUNT WHERE ACC_LNAME = 'abc", 1), 0);
    EXPECT_STREQ(db().dbLastError(),
                 "requête mal formée : apostrophe ouverte en position 46 sans apostrophe de fin");
    EXPECT_NE(db().dbExecute("UPDATE ACCOUNT SET ACC_LNAME = 'x' /* fin"), 0);
    EXPECT_NE(std::string(db().dbLastError()).find("commentaire /* ouvert"), std::string::npos);
    // A second statement on a cursor is refused, not dropped or run.
    EXPECT_NE(db().dbOpen("SELECT ACC_ID FROM ACCOUNT; DELETE FROM ACCOUNT", 1), 0);
    EXPECT_NE(std::string(db().dbLastError()).find("une seule instruction"), std::string::npos);
    EXPECT_EQ(db().QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = 1"), "Avant");
}

// What a query must leave as it was: the day sheet, the banks' names, the accounts table.
std::string PracticeState(GenDB& db) {
    std::string state = std::to_string(db.QueryInt("SELECT COUNT(*) FROM DAYSHT", -1)) + "/" +
                        std::to_string(db.QueryInt("SELECT COUNT(*) FROM ACCOUNT", -1)) + "/";
    if (db.dbOpen("SELECT BNK_CODE, BNK_NAME FROM BANKCD ORDER BY BNK_CODE", 9) == 0)
        for (int r = db.dbFetch(0, 9); r == 0; r = db.dbFetch(1, 9)) {
            std::string code, name;
            db.dbGetField(1, &code, 9);
            db.dbGetField(2, &name, 9);
            state += code + "=" + name + ",";
        }
    db.dbClose(9);
    return state;
}

TEST_P(GenDbTest, ReadOnlyQueriesRunOneStatementAndNeverWrite) {
    Exec("INSERT INTO BANKCD (BNK_CODE, BNK_NAME) VALUES ('B1', 'Nationale')");
    Exec("INSERT INTO BANKCD (BNK_CODE, BNK_NAME) VALUES ('B2', 'Desjardins')");
    Exec("INSERT INTO DAYSHT (DSHT_ID, DSHT_DATE) VALUES (1, 20241115)");
    Exec("INSERT INTO DAYSHT (DSHT_ID, DSHT_DATE) VALUES (2, 20241115)");
    AddAccount(1, "Tremblay", "Luc");
    const std::string before = PracticeState(db());
    ASSERT_EQ(before, "2/1/B1=Nationale,B2=Desjardins,");

    // The three writes seen through a template, each with the reason given.
    struct {
        const char* sql;
        const char* reason;
    } named[] = {
        {"WITH x AS (SELECT 1 AS BNK_CODE) DELETE FROM DAYSHT RETURNING 1 AS BNK_CODE",
         "requête refusée : elle modifierait la base"},
        {"UPDATE BANKCD SET BNK_NAME='pwned' WHERE BNK_CODE IN (SELECT BNK_CODE FROM BANKCD) "
         "RETURNING BNK_CODE",
         "requête refusée : seule une lecture"},
        {"SELECT BNK_CODE FROM BANKCD; DROP TABLE ACCOUNT",
         "requête refusée : une seule instruction est permise"},
    };
    for (const auto& c : named) {
        EXPECT_NE(db().dbOpenReadOnly(c.sql, 5), 0) << c.sql;
        ASSERT_NE(db().dbLastError(), nullptr) << c.sql;
        EXPECT_EQ(std::string(db().dbLastError()).rfind(c.reason, 0), 0) << c.sql << "\n"
                                                                         << db().dbLastError();
        EXPECT_FALSE(db().IsOpen(5));
        EXPECT_EQ(PracticeState(db()), before) << c.sql;
    }
    // Others: refused by the check or by the engine, with a French reason; nothing changed.
    const char* others[] = {
        "SELECT BNK_CODE FROM BANKCD;DELETE FROM DAYSHT",
        "(SELECT 1) ; DROP TABLE ACCOUNT",
        "/* SELECT */ DELETE FROM DAYSHT RETURNING DSHT_ID",
        "INSERT INTO BANKCD (BNK_CODE, BNK_NAME) SELECT 'ZZ', 'x' RETURNING BNK_CODE",
        "WITH d AS (DELETE FROM DAYSHT RETURNING DSHT_ID) SELECT DSHT_ID FROM d",
        "WITH d AS (SELECT 1) UPDATE BANKCD SET BNK_NAME = 'x' RETURNING BNK_CODE",
        "DROP TABLE ACCOUNT",
        "ATTACH DATABASE 'autre.db' AS autre",
        "PRAGMA writable_schema = ON",
        "BEGIN",
        "COMMIT",
        "VACUUM",
        "SELECT 1 /* ; DROP TABLE ACCOUNT",
        "SELECT BNK_CODE FROM BANKCD WHERE BNK_NAME = 'x",
        "",
    };
    for (const char* sql : others) {
        EXPECT_NE(db().dbOpenReadOnly(sql, 5), 0) << sql;
        const std::string e = db().dbLastError() ? db().dbLastError() : "";
        EXPECT_TRUE(e.rfind("requête ", 0) == 0 || e.rfind("la base refuse la requête (", 0) == 0)
            << sql << "\n"
            << e;
        EXPECT_EQ(PracticeState(db()), before) << sql;
    }
    EXPECT_FALSE(std::filesystem::exists("autre.db"));

    // Queries read as they always did, comments and quoted text included.
    auto rows = [&](const std::string& sql) {
        std::string out;
        if (db().dbOpenReadOnly(sql, 5) != 0) return "erreur : " + std::string(db().dbLastError());
        for (int r = db().dbFetch(0, 5); r == 0; r = db().dbFetch(1, 5)) {
            std::string v;
            db().dbGetField(1, &v, 5);
            out += v + ";";
        }
        db().dbClose(5);
        return out;
    };
    EXPECT_EQ(rows("SELECT BNK_CODE FROM BANKCD ORDER BY BNK_CODE"), "B1;B2;");
    EXPECT_EQ(rows("WITH b AS (SELECT BNK_CODE FROM BANKCD) SELECT BNK_CODE FROM b ORDER BY 1;"),
              "B1;B2;");
    EXPECT_EQ(rows("/* banques */ SELECT BNK_NAME FROM BANKCD WHERE BNK_CODE <> /* = 'B1 */ "
                   "'B1' -- fin"),
              "Desjardins;");
    EXPECT_EQ(rows("SELECT BNK_CODE FROM BANKCD WHERE BNK_NAME = 'x'' ; DROP TABLE ACCOUNT --'"),
              "");

    // Inside the caller's transaction: refused the same way, and the transaction still writes.
    {
        host::DbTransaction tx(db());
        ASSERT_TRUE(tx.ok());
        Exec("UPDATE BANKCD SET BNK_NAME = 'Nouvelle' WHERE BNK_CODE = 'B1'");
        EXPECT_NE(db().dbOpenReadOnly(named[0].sql, 5), 0);
        EXPECT_EQ(rows("SELECT BNK_NAME FROM BANKCD WHERE BNK_CODE = 'B1'"), "Nouvelle;");
        Exec("UPDATE BANKCD SET BNK_NAME = 'Nationale 2' WHERE BNK_CODE = 'B1'");
        EXPECT_TRUE(tx.Commit()) << db().dbLastError();
    }
    EXPECT_EQ(PracticeState(db()), "2/1/B1=Nationale 2,B2=Desjardins,");
}

TEST_P(GenDbTest, ReadOnlyConnectionReadsAndRefusesEveryWrite) {
    AddAccount(1, "Tremblay", "Luc");
    std::string error;
    auto ro = GenDB::Open(t_->dsn(), host::DbAccess::ReadOnly, &error);
    ASSERT_TRUE(ro) << error;
    EXPECT_TRUE(ro->read_only());
    EXPECT_EQ(ro->QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = 1"), "Tremblay");
    const std::string refused = "écriture refusée : la base est ouverte en lecture seule";
    {
        host::DbTransaction tx(*ro);  // reading in a transaction works
        ASSERT_TRUE(tx.ok()) << ro->dbLastError();
        EXPECT_EQ(ro->QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 1);
        EXPECT_NE(ro->dbExecute("UPDATE ACCOUNT SET ACC_LNAME = 'X' WHERE ACC_ID = 1"), 0);
        EXPECT_EQ(std::string(ro->dbLastError()).rfind(refused, 0), 0) << ro->dbLastError();
    }
    for (const char* sql : {"INSERT INTO ACCOUNT (ACC_ID) VALUES (2)", "DELETE FROM ACCOUNT",
                            "CREATE TABLE X (A INTEGER)", "DROP TABLE ACCOUNT"}) {
        EXPECT_NE(ro->dbExecute(sql), 0) << sql;
        EXPECT_EQ(std::string(ro->dbLastError()).rfind(refused, 0), 0) << ro->dbLastError();
    }
    EXPECT_FALSE(ro->Lock("ACCOUNT", 3));
    EXPECT_NE(std::string(ro->dbLastError()).find("lecture seule"), std::string::npos);
    EXPECT_TRUE(ro->Lock("ACCOUNT", 2));
    EXPECT_TRUE(ro->Unlock("ACCOUNT", 2));
    if (auto bulk = ro->Bulk("DAYSHT", {"DSHT_ID"})) {
        bulk->Int(1);
        EXPECT_FALSE(bulk->EndRow() && bulk->Finish());
    }
    if (GetParam() == "postgresql") {
        // A query that turns the session's read-only default off is rolled back with it.
        ASSERT_EQ(ro->dbOpenReadOnly(
                      "SELECT set_config('default_transaction_read_only', 'off', false) AS X", 5),
                  0)
            << ro->dbLastError();
        ro->dbClose(5);
        EXPECT_NE(ro->dbExecute("DELETE FROM ACCOUNT"), 0);
    }
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM ACCOUNT"), 1);
    EXPECT_EQ(db().QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = 1"), "Tremblay");
    EXPECT_EQ(db().QueryInt("SELECT COUNT(*) FROM DAYSHT"), 0);
}

TEST_P(GenDbTest, APasswordInTheConnectionStringIsNeverShown) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "SQLite has no password";
    // The test server trusts loopback: the password is sent and ignored.
    std::string error;
    auto db = GenDB::Open(t_->dsn() + "&password=Tr0ub4dor", host::DbAccess::Write, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->dsn().find("Tr0ub4dor"), std::string::npos) << db->dsn();
    EXPECT_NE(db->dsn().find("password=***"), std::string::npos) << db->dsn();
    EXPECT_NE(db->dbOpen("SELECT 'Tr0ub4dor' FROM NO_SUCH_TABLE", 1), 0);
    EXPECT_EQ(std::string(db->dbLastError()).find("Tr0ub4dor"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, GenDbTest, testing::ValuesIn(testing_support::Engines()),
                         testing_support::EngineName);

// Runs fn in a child process as a user who cannot write where the test put its files
// (nobody when the tests run as root); its exit code.
int AsOtherUser(const std::function<int()>& fn) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GenDbOpen, OnlyCreateMakesAMissingFile) {
    const std::string path = host::Env().data_dir + "/absent.db";
    for (host::DbAccess access : {host::DbAccess::ReadOnly, host::DbAccess::Write}) {
        std::string error;
        EXPECT_EQ(GenDB::Open("sqlite:" + path, access, &error), nullptr);
        EXPECT_EQ(error, "base introuvable : " + path);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::string error;
    EXPECT_NE(GenDB::Open("sqlite:" + path, host::DbAccess::Create, &error), nullptr) << error;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(GenDB::Open("sqlite:" + path, host::DbAccess::ReadOnly, &error), nullptr) << error;

    // A pipe would block the read-only open; a folder is not a database either.
    const std::string fifo = host::Env().data_dir + "/tube.db";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& bad : {fifo, host::Env().data_dir})
        for (host::DbAccess access :
             {host::DbAccess::ReadOnly, host::DbAccess::Write, host::DbAccess::Create}) {
            EXPECT_EQ(GenDB::Open("sqlite:" + bad, access, &error), nullptr) << bad;
            EXPECT_NE(error.find("la base " + bad), std::string::npos) << error;
        }
}

TEST(GenDbOpen, APracticeInAReadOnlyFolderOpensForReading) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/rapports-ro-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    chmod(root.c_str(), 0755);
    const std::string folder = root + "/cabinet";
    const std::string path = folder + "/pratique.db";
    fs::create_directories(folder);
    {
        std::string error;
        auto db = GenDB::Open("sqlite:" + path, host::DbAccess::Create, &error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(host::CreateSchema(*db, &error)) << error;
        ASSERT_EQ(db->dbExecute("INSERT INTO ACCOUNT (ACC_ID, ACC_LNAME) VALUES (1, 'Roy')"), 0);
    }  // closed: the WAL is folded into the file and removed
    ASSERT_FALSE(fs::exists(path + "-wal"));
    chmod(path.c_str(), 0444);
    chmod(folder.c_str(), 0555);
    auto reads = [&] {
        std::string error;
        auto ro = GenDB::Open("sqlite:" + path, host::DbAccess::ReadOnly, &error);
        if (!ro) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (ro->QueryText("SELECT ACC_LNAME FROM ACCOUNT WHERE ACC_ID = 1") != "Roy") return 2;
        if (ro->dbExecute("DELETE FROM ACCOUNT") == 0) return 3;
        // Opening to write says why it cannot, rather than failing at the first write.
        auto rw = GenDB::Open("sqlite:" + path, host::DbAccess::Write, &error);
        if (rw || error.find("ne peut être modifiée") == std::string::npos) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 4;
        }
        return 0;
    };
    EXPECT_EQ(AsOtherUser(reads), 0);  // the folder and the file read-only
    EXPECT_FALSE(fs::exists(path + "-shm"));
    // The file alone read-only, in a folder its reader may write: still nothing made beside it.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(AsOtherUser(reads), 0);
    EXPECT_FALSE(fs::exists(path + "-shm"));
    EXPECT_FALSE(fs::exists(path + "-wal"));
    chmod(folder.c_str(), 0755);
    chmod(path.c_str(), 0644);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(GenDbOpen, PasswordsNeverShowInMessages) {
    EXPECT_EQ(host::MaskDsn("postgresql://rapports:s3cr%40t@db.local:5432/cab?sslmode=require&"
                            "password=autre&prefix=P1_"),
              "postgresql://rapports:***@db.local:5432/cab?sslmode=require&password=***&"
              "prefix=P1_");
    EXPECT_EQ(host::MaskDsn("postgresql://u:Tr0ub4dor@h/cab?sslmode=Tr0ub4dor"),
              "postgresql://u:***@h/cab?sslmode=***");
    EXPECT_EQ(host::MaskDsn("postgresql://rapports@db.local/cab"),
              "postgresql://rapports@db.local/cab");
    EXPECT_EQ(host::MaskDsn("host=db password='l\\'an 2' user=x"), "host=db password='***' user=x");
    EXPECT_EQ(host::MaskDsn("host=db password = sec ret user=x"), "host=db password = *** user=x");
    EXPECT_EQ(host::MaskDsn("sqlite:/srv/cab.db?prefix=P1_"), "sqlite:/srv/cab.db?prefix=P1_");

    // Failures that libpq words with parts of the connection string: French, and the
    // password nowhere, whole or in part.
    const char* dsns[] = {
        "postgresql://nobody:Tr0ub4dor@127.0.0.1:1/none?connect_timeout=2",
        "postgresql://nobody:Tr0ub4dor@127.0.0.1:1/none?connect_timeout=2&sslmode=Tr0ub4dor",
        "postgresql://nobody@127.0.0.1:1/none?password=Tr0ub4dor&port=Tr0ub4dor",
        "host=127.0.0.1 port=1 user=nobody password=Tr0ub4dor connect_timeout=2",
        "host=127.0.0.1 port=Tr0ub4dor password=Tr0ub4dor",
        "host=127.0.0.1 password=Tr0u b4dor user=x",
        "host=127.0.0.1 password='Tr0ub4dor",
        // Separators a URI's password should escape: libpq then quotes a piece of it.
        "postgresql://nobody:Tr0u@b4dor@127.0.0.1:1/none",
        "postgresql://nobody:Tr0u/b4dor@127.0.0.1:1/none",
    };
    for (const char* dsn : dsns) {
        for (host::DbAccess access : {host::DbAccess::ReadOnly, host::DbAccess::Create}) {
            std::string error;
            EXPECT_EQ(GenDB::Open(dsn, access, &error), nullptr) << dsn;
            EXPECT_TRUE(error.rfind("connexion au serveur PostgreSQL impossible", 0) == 0 ||
                        error.rfind("chaîne de connexion PostgreSQL invalide", 0) == 0)
                << dsn << "\n"
                << error;
            for (const char* part : {"Tr0ub4dor", "Tr0u", "b4dor"})
                EXPECT_EQ(error.find(part), std::string::npos) << dsn << "\n" << error;
        }
    }
    EXPECT_FALSE(std::filesystem::exists("host=127.0.0.1 password=Tr0u b4dor user=x"));
}

TEST(GenDbOpen, BadConnectionsAreRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(GenDB::Open("sqlite:/no/such/folder/p.db", &error), nullptr);
    EXPECT_NE(error.find("/no/such/folder"), std::string::npos);

    const std::string junk = host::Env().data_dir + "/not-a-db.db";
    std::ofstream(junk) << "this is not a database file, just text that is long enough";
    error.clear();
    EXPECT_EQ(GenDB::Open(junk, &error), nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_EQ(GenDB::Open("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2", &error),
              nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_EQ(GenDB::Open("sqlite::memory:?prefix=bad-prefix", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
