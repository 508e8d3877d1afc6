#include "content/builder/tests/generated_content.h"

#include "content/builder/content_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace content::testing {

namespace {

namespace fs = std::filesystem;

// The folders of this test program: its copy of the shared content and any further generations, all
// below one temporary folder removed at the end.
class CGeneratedContent : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "content_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
    }

    void TearDown() override
    {
        if (!m_root.empty()) {
            std::error_code ignored;
            fs::remove_all(m_root, ignored);
        }
    }

    const std::string& Copy()
    {
        if (m_copy.empty() && !m_root.empty()) {
            m_copy = CopySharedFolder();
        }
        return m_copy;
    }

    std::string Generate()
    {
        // As contentgen does: zip entries carry local times, and one zone keeps the bytes the same.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        const std::string folder = m_root + "run" + std::to_string(m_runs++) + "/";
        std::string error;
        const bool generated = GenerateContent(folder, WAYFORGE_PROGRAM, error);
        EXPECT_TRUE(generated) << error;
        return generated ? folder : std::string();
    }

private:
    // Empty, with the reason given, when the shared content is missing or cannot be copied.
    std::string CopySharedFolder() const
    {
        // contentgen writes the map script last: without it the generation did not finish.
        if (!fs::exists(fs::path(SharedFolder()) / "scripts" / "Skarnholm.lua")) {
            ADD_FAILURE() << "no generated content in " << SharedFolder() << ": ctest runs the generating test first";
            return {};
        }
        const std::string copy = m_root + "copy/";
        std::error_code error;
        fs::copy(SharedFolder(), copy, fs::copy_options::recursive, error);
        if (error) {
            ADD_FAILURE() << "cannot copy " << SharedFolder() << ": " << error.message();
            return {};
        }
        return copy;
    }

    std::string m_root;
    std::string m_copy;
    int m_runs = 0;
};

CGeneratedContent* const g_content =
    static_cast<CGeneratedContent*>(::testing::AddGlobalTestEnvironment(new CGeneratedContent));

}  // namespace

const std::string& SharedFolder()
{
    static const std::string folder = GENERATED_CONTENT_FOLDER "/";
    return folder;
}

const std::string& GeneratedFolder()
{
    const std::string& copy = g_content->Copy();
    EXPECT_FALSE(copy.empty()) << "the generated content could not be had";
    return copy;
}

std::string GenerateAgain()
{
    return g_content->Generate();
}

}  // namespace content::testing
