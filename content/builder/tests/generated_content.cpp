#include "content/builder/tests/generated_content.h"

#include "content/builder/content_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace content::testing {

namespace {

class CGeneratedContent : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "content_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        m_folder = Generate();
    }

    void TearDown() override
    {
        if (!m_root.empty()) {
            std::filesystem::remove_all(m_root);
        }
    }

    // A new folder of generated content; empty when the generation failed.
    std::string Generate()
    {
        const std::string folder = m_root + "run" + std::to_string(m_runs++) + "/";
        std::string error;
        const bool generated = GenerateContent(folder, WAYFORGE_PROGRAM, error);
        EXPECT_TRUE(generated) << error;
        return generated ? folder : std::string();
    }

    const std::string& Folder() const { return m_folder; }

private:
    std::string m_root;
    std::string m_folder;
    int m_runs = 0;
};

CGeneratedContent* const g_content =
    static_cast<CGeneratedContent*>(::testing::AddGlobalTestEnvironment(new CGeneratedContent));

}  // namespace

const std::string& GeneratedFolder()
{
    EXPECT_FALSE(g_content->Folder().empty()) << "the content could not be generated";
    return g_content->Folder();
}

std::string GenerateAgain()
{
    return g_content->Generate();
}

}  // namespace content::testing
