// The command line drives the module as the desktop host does (dlopen, command 20115, the
// entry's command): the catalog a user sees, template entries writing their files, and
// the exit codes and messages of what cannot run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/base/env.h"
#include "host/db/gendb.h"
#include "tests/support/process.h"

namespace {

using testing_support::Quote;
using testing_support::Sibling;

using Result = testing_support::CommandResult;

class Cli : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        exe_ = Sibling("rapports");
        if (!std::filesystem::exists(exe_)) return;
        station_ = host::Env().station_dir + "/cli";
        std::filesystem::create_directories(station_);
        db_ = "sqlite:" + station_ + "/demo.db";
        Run("demo --db " + Quote(db_) + " --size small --today 20241115 --quiet");
    }
    void SetUp() override {
        if (!std::filesystem::exists(exe_)) GTEST_SKIP() << "rapports n'est pas construit";
    }
    // wrapper: what runs the program (setpriv to run it as another user).
    static Result Run(const std::string& args, const std::string& wrapper = "") {
        return testing_support::RunShell(
            "env -u RAPPORTS_DATA_DIR RAPPORTS_STATION_DIR=" + Quote(station_) + " " + wrapper +
            Quote(exe_) + " " + args + " 2>&1");
    }
    static inline std::string exe_, station_, db_;
};

}  // namespace

TEST_F(Cli, CatalogListsWhatTheUserSees) {
    Result r = Run("catalog --rights 3,8");
    ASSERT_EQ(r.code, 0) << r.out;
    const size_t patient = r.out.find("[ Patient ]");
    const size_t appointments = r.out.find("[ Rendez-Vous ]");
    ASSERT_NE(patient, std::string::npos) << r.out;
    ASSERT_NE(appointments, std::string::npos) << r.out;
    EXPECT_LT(patient, appointments);
    EXPECT_EQ(r.out.find("Facturation"), std::string::npos);
    EXPECT_NE(r.out.find(" 702  Liste des rendez-vous"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("modèle emppolhd.rpt"), std::string::npos);

    r = Run("catalog --rights 2-10 --special-version 10");
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("[Sur Mesure]"), std::string::npos);
    EXPECT_NE(r.out.find("1004  Fin de journée détaillée"), std::string::npos) << r.out;

    r = Run("catalog --rights trois");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("liste de droits invalide : trois"), std::string::npos) << r.out;
}

TEST_F(Cli, TemplateEntryWritesItsPdf) {
    const std::string out = host::Env().output_dir + "/cli-600";
    const Result r =
        Run("run 600 --db " + Quote(db_) + " --out " + Quote(out) + " --today 20241115");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, out + "/bankrpt.pdf\n");
    EXPECT_TRUE(std::filesystem::exists(out + "/bankrpt.pdf"));
}

TEST_F(Cli, WhatCannotRunSaysWhyWithItsExitCode) {
    const std::string db = " --db " + Quote(db_);
    struct {
        std::string args;
        int code;
        const char* message;
    } cases[] = {
        {"run 9999" + db, 2, "entrée inconnue : 9999"},
        {"run abc" + db, 2, "entrée inconnue : abc"},
        {"run 102 --time 25:00" + db, 2, "heure invalide pour --time"},
        {"run 116" + db, 3, "n'est pas encore disponible"},
        {"run 600 --save-defaults" + db, 2, "--set et --save-defaults ne s'appliquent pas"},
        {"run 600 --set code=BNC" + db, 2, "imprime le modèle bankrpt.rpt sans dialogue"},
        {"run 600 --set code" + db, 2, "--set attend NOM=VALEUR : code"},
        {"run 600 --answer peut-etre" + db, 2, "--answer attend yes ou no"},
        {"run 600 --today 20240231" + db, 2, "date invalide pour --today"},
        {"run 600 --db sqlite:/nonexistent/dir/x.db", 1, "impossible d'ouvrir la base"},
        {"run 200" + db, 3, "« Liste des patients » est un rapport de l'application hôte"},
        {"run 600 --rights 3" + db, 2, "l'entrée 600 n'est pas offerte à cet utilisateur"},
        {"upgrade --db sqlite:/nonexistent/dir/x.db", 3, "impossible d'ouvrir la base"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST_F(Cli, AnUpgradeOfACurrentPracticeChangesNothing) {
    const Result r = Run("upgrade --db " + Quote(db_));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("schéma du cabinet à jour (version " +
                         std::to_string(host::SchemaVersion()) + ")"),
              std::string::npos)
        << r.out;
}

TEST_F(Cli, HelpListsTheDialogsFields) {
    const Result r = Run("run --help");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("610  TDateRngDlg (dialogue 7004)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("        from (102) : date AAAAMMJJ"), std::string::npos);
    EXPECT_NE(r.out.find("        kind (106) : 0|1|2 (Soldes des comptes|"), std::string::npos);
    EXPECT_NE(r.out.find("        copies (112) : nombre de 1 à 5"), std::string::npos);
}

TEST_F(Cli, AnOutputThatCannotBeWrittenIsNamedAndRefused) {
    // The output folder is a file; then its XML folder is one.
    const std::string base = host::Env().output_dir + "/cli-unwritable";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    { std::ofstream(base + "/file") << "x"; }
    Result r = Run("run 102 --db " + Quote(db_) + " --out " + Quote(base + "/file"));
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find(base + "/file"), std::string::npos) << r.out;
    std::filesystem::create_directories(base + "/out");
    { std::ofstream(base + "/out/XML") << "x"; }
    r = Run("run 102 --db " + Quote(db_) + " --out " + Quote(base + "/out"));
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("agedrc.xml"), std::string::npos) << r.out;
}

TEST_F(Cli, TheQuickListAndSavedDefaultsRunFromTheCommandLine) {
    const std::string out = host::Env().output_dir + "/cli-quick";
    Result r = Run("run arquick --db " + Quote(db_) + " --out " + Quote(out) +
                   " --output-kind 3 --set overdue=2 --set as_of=20241115");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(out + "/arrpt.prt"), std::string::npos) << r.out;
    // Saving defaults asks 6286; "no" keeps them as they were, "yes" saves.
    r = Run("run 102 --db " + Quote(db_) + " --save-defaults --set overdue=5 --answer no");
    EXPECT_EQ(r.code, 3) << r.out;
    r = Run("run 102 --db " + Quote(db_) + " --save-defaults --set overdue=5 --set copies=2");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find(".prt"), std::string::npos) << "nothing printed: " << r.out;
    // The next run starts from them.
    r = Run("run 102 --db " + Quote(db_) + " --out " + Quote(out) + " --output-kind 3");
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(out + "/arrpt.prt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("(5 - 60 jours et plus"), std::string::npos) << text.substr(0, 400);
}

TEST_F(Cli, CommandsThatReadCreateNothing) {
    const std::string typo = station_ + "/typo.db";
    const std::string out = host::Env().output_dir + "/cli-lecture";
    for (const std::string& args :
         {"run 600 --db sqlite:" + typo, "demo --summary --db sqlite:" + typo,
          "template bankrpt.rpt --out " + Quote(out) + " --db sqlite:" + typo}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("base introuvable : " + typo), std::string::npos) << args << r.out;
        EXPECT_FALSE(std::filesystem::exists(typo)) << args;
    }
    // A data file in folders that do not exist: a clear error, and no folder made.
    const std::string xml = station_ + "/nouveau/a/b/x.xml";
    const Result r = Run("template xmlliste.rpt --xml " + Quote(xml) + " --out " + Quote(out));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("fichier de données XML introuvable : " + xml), std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(station_ + "/nouveau"));
}

TEST_F(Cli, APracticeInAReadOnlyFolderPrintsItsReports) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/rapports-ro-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    const std::string folder = root + "/cabinet", out = root + "/out", station = root + "/poste";
    for (const std::string& d : {folder, out, station})
        fs::create_directories(d);
    const std::string practice = folder + "/demo.db";
    fs::copy_file(db_.substr(7), practice);
    chmod(root.c_str(), 0755);
    chmod(out.c_str(), 0777);
    chmod(station.c_str(), 0777);
    chmod(practice.c_str(), 0444);
    chmod(folder.c_str(), 0555);
    // Root writes anywhere: run as nobody then, who cannot write in the practice's folder.
    const std::string as =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string db = " --db sqlite:" + Quote(practice);
    Result r = Run(
        "--station " + Quote(station) + " run 600 --today 20241115 --out " + Quote(out) + db, as);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(out + "/bankrpt.pdf")) << r.out;
    r = Run("--station " + Quote(station) + " demo --summary" + db, as);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(practice + "-shm"));
    chmod(folder.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(Cli, PasswordsStayOutOfMessages) {
    const char* dsns[] = {
        "postgresql://rapports:Tr0ub4dor@127.0.0.1:1/cabinet?connect_timeout=2",
        "postgresql://rapports:Tr0ub4dor@127.0.0.1:1/cabinet?sslmode=Tr0ub4dor",
        "host=127.0.0.1 port=1 user=rapports password=Tr0ub4dor connect_timeout=2",
    };
    for (const char* dsn : dsns) {
        for (const char* command : {"run 600", "demo --summary", "demo --quiet"}) {
            const Result r = Run(std::string(command) + " --db " + Quote(dsn));
            EXPECT_EQ(r.code, 1) << command << " " << dsn << "\n" << r.out;
            EXPECT_EQ(r.out.find("Tr0ub4dor"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("***"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("connexion au serveur PostgreSQL impossible"), std::string::npos)
                << r.out;
        }
    }
}
