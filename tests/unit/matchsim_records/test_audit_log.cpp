// The audit log's files and lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/match/sim/audit_log.h"

namespace {

std::string ReadFile(const char* name)
{
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs the case in a fresh temporary directory (the log writes to the current directory).
class AuditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrane_audit_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ASSERT_NE(getcwd(m_old, sizeof(m_old)), nullptr);
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        g_iAuditCounter = 0;
    }
    void TearDown() override
    {
        CloseAuditFile();
        std::remove("Audit0.obj");
        std::remove("Audit1.obj");
        ASSERT_EQ(chdir(m_old), 0);
        rmdir(m_dir.c_str());
    }
    std::string m_dir;
    char m_old[4096];
};

}  // namespace

TEST_F(AuditTest, WritesLabelledValuesAndNumbersTheFiles)
{
    AuditInt("before", 1);   // nothing open: no effect, no file
    EXPECT_FALSE(std::ifstream("Audit0.obj").good());

    OpenAuditFile();
    ASSERT_EQ(g_bAuditOpen, 1);
    EXPECT_EQ(g_iAuditCounter, 1);
    AuditFloat("speed", 1.5f);
    AuditVector("pos", 1.0f, -2.25f, 3.0f);
    AuditInt("n", -7);
    AuditNewLine();
    AuditInt("after", 2);
    OpenAuditFile();          // closes the first (with a newline) and opens Audit1.obj
    EXPECT_EQ(g_iAuditCounter, 2);
    AuditInt("second", 3);
    CloseAuditFile();
    EXPECT_EQ(g_bAuditOpen, 0);
    AuditInt("closed", 4);

    EXPECT_EQ(ReadFile("Audit0.obj"),
              "speed 1.500000 pos 1.000000,-2.250000,3.000000 n -7 \nafter 2 \n");
    EXPECT_EQ(ReadFile("Audit1.obj"), "second 3 \n");
}

TEST_F(AuditTest, AFailedOpenChangesNothing)
{
    // A directory of that name cannot be opened for writing.
    ASSERT_EQ(mkdir("Audit0.obj", 0700), 0);
    OpenAuditFile();
    EXPECT_EQ(g_bAuditOpen, 0);
    EXPECT_EQ(g_iAuditCounter, 0);
    rmdir("Audit0.obj");
}
