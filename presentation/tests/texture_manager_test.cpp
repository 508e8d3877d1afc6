// The texture manager on the driver over the null back end, in a run folder of its own: the texture
// file read at start-up and saved at shut-down, base names, the readers names are routed to, and the
// fatal end of a texture found nowhere.

#include "presentation/textures/texture_manager.h"

#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "engine/d3d9/tests/d3d9_texture_fixture.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace gd {

namespace {

// Relative to the current folder, which SetUp moves to the served folder; a test never touches a
// texture file elsewhere.
constexpr const char* kTextureFile = "data/textures/textures.pak";
// The device id's byte in the file: after the dictionary's and the struct's chunk headers and the
// 16-bit texture count.
constexpr std::size_t kDeviceIdByte = 12 + 12 + 2;

// Describes a generated picture. The seed sets its pattern, so the expected texels can be computed
// again without reading the file, and pictures with different seeds can be told apart.
struct SImageFile {
    std::string name;  // without ".png"
    std::int32_t width;
    std::int32_t height;
    std::uint8_t seed;
};

const SImageFile kHud{"hud", 4, 2, 10};
const SImageFile kWall{"wall", 8, 4, 70};
const SImageFile kSky{"sky", 2, 2, 130};
// 32 x 32 is 1024 texels, which makes the saved texture file larger than the size limit of the
// failed write test.
const SImageFile kBanner{"banner", 32, 32, 200};

// The walk takes a plain function, so the lambda captures nothing and reaches the count through
// the data pointer. Returning the texture keeps the walk going.
std::size_t CountTextures(ox::TextureDictionary* dictionary)
{
    std::size_t count = 0;
    ox::TextureDictionaryForAllTextures(
        dictionary,
        [](ox::Texture* texture, void* data) {
            ++*static_cast<std::size_t*>(data);
            return texture;
        },
        &count);
    return count;
}

// Files grow no larger than the limit while the object lives: a write past it fails as it would on a
// full disk, whoever the process runs as.
class CScopedFileSizeLimit {
public:
    // Only the soft limit is lowered; the hard one stays, so the process can raise the limit again
    // without privileges. SIGXFSZ is ignored before the limit is set, because by default it ends
    // the process instead of letting the write fail.
    explicit CScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is lifted before the signal handler returns, so no write can meet the limit with
    // the default action in place.
    ~CScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would restore the limit and the handler a second time.
    CScopedFileSizeLimit(const CScopedFileSizeLimit&) = delete;
    CScopedFileSizeLimit& operator=(const CScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// Every test runs with a served temporary folder as its current folder and uses the one shared
// manager, so a test can play several runs of the game by pairing Start with Shutdown.
class TextureManagerTest : public ox::testing::D3D9TextureTest {
protected:
    void SetUp() override
    {
        D3D9TextureTest::SetUp();
        ASSERT_TRUE(m_served.Open("texture_manager", "texture_manager", 8));
        // Saved before the switch, so that TearDown can leave the served folder before closing it.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_served.Path());
        std::filesystem::create_directories("data/textures/effects");
        ASSERT_TRUE(ox::ImageRegisterFileReaders());
        // A gamma of 1 leaves colours as they are in the file, which the exact texel comparisons
        // need.
        ox::ImageSetGamma(1.0F);
        // As the game runs.
        ox::TextureSetAutoMipmapping(1);
        ox::TextureSetMipmapping(1);
    }

    void TearDown() override
    {
        // Shut-down may write the texture file through a relative path, so it comes while the run
        // folder is still current and the device still exists. Tests that have shut the manager
        // down already make this a second call.
        Manager().Shutdown();
        std::filesystem::current_path(m_previousFolder);
        m_served.Close();
        D3D9TextureTest::TearDown();
    }

    static CTextureManager& Manager() { return GetTextureManager(); }

    // Begins a run. The search paths are added after start-up, and data/textures/ comes before its
    // effects folder in the search order. A test that calls this again shuts the manager down
    // first.
    static void Start()
    {
        Manager().Startup();
        Manager().AddSearchPath("data/textures/");
        Manager().AddSearchPath("data/textures/effects/");
    }

    // A failed assertion leaves only this helper and not the test that called it; the test is
    // still marked as failed.
    static void WriteImage(const SImageFile& file)
    {
        ASSERT_TRUE(
            test_images::WritePatternPNG("data/textures/" + file.name + ".png", file.width, file.height, file.seed));
    }

    // The null check returns early, so the raster is never read through a null texture.
    static void ExpectTexelsOf(const ox::Texture* texture, const SImageFile& file)
    {
        ASSERT_NE(texture, nullptr) << file.name;
        EXPECT_EQ(texture->raster->width, file.width) << file.name;
        EXPECT_EQ(test_images::TopLevelTexels(texture), test_images::PatternTexels(file.width, file.height, file.seed))
            << file.name;
    }

    // A run that loads the images and saves them in the texture file; the image files are removed
    // afterwards, so that a later run finds those textures in the texture file or nowhere.
    static void SaveInTextureFile(std::initializer_list<SImageFile> files)
    {
        Start();
        for (const SImageFile& file : files) {
            WriteImage(file);
            // Asking for the texture is what loads the picture into the dictionary, and loading
            // something new is what makes shut-down write the file.
            ASSERT_NE(Manager().GetTexture(file.name + ".png"), nullptr);
        }
        Manager().Shutdown();
        for (const SImageFile& file : files) {
            std::filesystem::remove("data/textures/" + file.name + ".png");
        }
        ASSERT_TRUE(std::filesystem::exists(kTextureFile));
    }

    std::vector<std::uint8_t> TextureFileBytes() const { return m_served.Read(kTextureFile); }
    void WriteTextureFile(const std::vector<std::uint8_t>& bytes) const { m_served.Write(kTextureFile, bytes); }

    // A file written anew and moved into place gets another inode, so an equal inode shows that
    // the file was not replaced, even where the bytes would be the same. 0 stands for a file that
    // does not exist.
    static ino_t TextureFileInode()
    {
        struct stat status {};
        return stat(kTextureFile, &status) == 0 ? status.st_ino : 0;
    }

    // What shut-down reports.
    static std::string ShutdownReport()
    {
        ::testing::internal::CaptureStderr();
        Manager().Shutdown();
        return ::testing::internal::GetCapturedStderr();
    }

    ox::testing::ServedTempFolder m_served;
    std::filesystem::path m_previousFolder;
};

TEST_F(TextureManagerTest, WithoutATextureFileTheRunStartsEmptyAndWritesNoneWhenItLoadedNothing)
{
    // Kept from before start-up: the manager puts its own read function in place for the run and
    // has to give this one back at shut-down.
    const ox::TextureReadFunction engineRead = ox::TextureGetReadCallback();
    Start();
    EXPECT_EQ(Manager().GetFileStatus(), kTextureFileMissing);
    ASSERT_NE(Manager().GetDictionary(), nullptr);
    EXPECT_EQ(ox::TextureDictionaryGetCurrent(), Manager().GetDictionary());
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 0u);
    EXPECT_EQ(ox::TextureGetReadCallback(), &CTextureManager::ReadTextureFile);

    Manager().Shutdown();
    EXPECT_FALSE(std::filesystem::exists(kTextureFile));
    EXPECT_EQ(Manager().GetDictionary(), nullptr);
    EXPECT_EQ(ox::TextureGetReadCallback(), engineRead);
}

TEST_F(TextureManagerTest, ARunServedWhollyFromTheTextureFileLeavesItUntouched)
{
    SaveInTextureFile({kHud, kWall});
    const std::vector<std::uint8_t> before = TextureFileBytes();
    const ino_t inode = TextureFileInode();

    Start();
    EXPECT_EQ(Manager().GetFileStatus(), kTextureFileRead);
    // The image files are gone by now, so these texels can come only from the texture file.
    ExpectTexelsOf(Manager().GetTexture("hud.png"), kHud);
    ExpectTexelsOf(Manager().GetTexture("wall.png"), kWall);
    Manager().Shutdown();

    EXPECT_EQ(TextureFileBytes(), before);
    EXPECT_EQ(TextureFileInode(), inode) << "the file was replaced";
}

TEST_F(TextureManagerTest, OneNewImageRewritesTheWholeDictionaryWithEveryNameAndTexel)
{
    SaveInTextureFile({kHud, kWall});
    WriteImage(kSky);
    Start();
    ASSERT_NE(Manager().GetTexture("sky.png"), nullptr);
    Manager().Shutdown();
    // With the picture gone, the next run can find sky only in the rewritten file.
    std::filesystem::remove("data/textures/sky.png");

    Start();
    ASSERT_EQ(Manager().GetFileStatus(), kTextureFileRead);
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 3u);
    for (const SImageFile& file : {kHud, kWall, kSky}) {
        // Looks in the dictionary itself rather than asking the manager, so nothing can be loaded
        // on demand to hide a missing entry.
        ExpectTexelsOf(ox::TextureDictionaryFindNamedTexture(Manager().GetDictionary(), file.name.c_str()), file);
    }
}

TEST_F(TextureManagerTest, AFileOfAnotherDeviceIsReplacedByOneOfThisDevice)
{
    SaveInTextureFile({kHud});
    std::vector<std::uint8_t> foreign = TextureFileBytes();
    ASSERT_GT(foreign.size(), kDeviceIdByte);
    // Only the device id changes; the rest of the file stays whole, so the id alone must decide
    // the status.
    foreign[kDeviceIdByte] = 7;
    WriteTextureFile(foreign);
    WriteImage(kSky);

    Start();
    EXPECT_EQ(Manager().GetFileStatus(), kTextureFileOtherDevice);
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 0u);
    ASSERT_NE(Manager().GetTexture("sky.png"), nullptr);
    // Replacing another device's file is intended and gives no warning, unlike a file that could
    // not be read.
    EXPECT_EQ(ShutdownReport(), "");

    Start();
    EXPECT_EQ(Manager().GetFileStatus(), kTextureFileRead);
    // Only sky is there: hud was in the foreign file, which was not taken over, and its picture
    // had been removed.
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 1u);
    ExpectTexelsOf(ox::TextureDictionaryFindNamedTexture(Manager().GetDictionary(), "sky"), kSky);
}

TEST_F(TextureManagerTest, ATextureFileThatStartUpRefusedIsNeverWrittenOverAndAWarningSaysWhy)
{
    SaveInTextureFile({kHud});
    const std::vector<std::uint8_t> whole = TextureFileBytes();
    const std::string text = "not a texture file";
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // One file starts as a real dictionary but lacks its last 40 bytes; the other is no dictionary
    // from its first byte. Both must end in the same refusal.
    const SCase cases[] = {
        {"a dictionary cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 40)},
        {"bytes holding no dictionary", std::vector<std::uint8_t>(text.begin(), text.end())},
    };
    // The picture stays for both cases, so each run loads something new and would have a reason to
    // write the file.
    WriteImage(kSky);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextureFile(c.bytes);
        Start();
        EXPECT_EQ(Manager().GetFileStatus(), kTextureFileRefused);
        ASSERT_NE(Manager().GetTexture("sky.png"), nullptr) << "the run goes on without the file";

        const std::string report = ShutdownReport();
        EXPECT_NE(report.find("Warning: The textures loaded in this run are not saved: "
                              ".//data//textures//textures.pak could not be read at start-up"),
                  std::string::npos)
            << report;
        // The refused bytes are still there exactly as written, although the run had a new texture
        // to save.
        EXPECT_EQ(TextureFileBytes(), c.bytes);
    }
}

TEST_F(TextureManagerTest, AFailedWriteKeepsTheOldFileAndWarns)
{
    SaveInTextureFile({kBanner});
    const std::vector<std::uint8_t> before = TextureFileBytes();
    WriteImage(kSky);
    Start();
    ASSERT_NE(Manager().GetTexture("sky.png"), nullptr);

    // The new file is larger than the old one. The warning goes to the captured standard error, a
    // file too, and must fit under the limit.
    constexpr rlim_t kLimit = 1024;
    // The new file would hold banner and sky, so if banner alone is over 1024 bytes the write is
    // bound to fail.
    ASSERT_GT(before.size(), kLimit);
    ::testing::internal::CaptureStderr();
    {
        // The limit lasts for the shut-down only; reading the report and the folder afterwards is
        // not affected.
        const CScopedFileSizeLimit limit(kLimit);
        Manager().Shutdown();
    }
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Warning: The textures loaded in this run are not saved: "
                          ".//data//textures//textures.pak could not be replaced; the file is kept as it was"),
              std::string::npos)
        << report;
    EXPECT_EQ(TextureFileBytes(), before);
    for (const auto& entry : std::filesystem::directory_iterator("data/textures")) {
        // rfind from position 0 matches only at the start of the name. textures.pak itself has no
        // dot after it and passes, while a partly written file named textures.pak. plus an ending
        // is reported.
        EXPECT_EQ(entry.path().filename().string().rfind("textures.pak.", 0), std::string::npos)
            << "left behind: " << entry.path();
    }
}

TEST_F(TextureManagerTest, ATextureFoundNowhereEndsTheProgramWithExitCode1)
{
    Start();
    // While the sink lives, a fatal error is thrown as an exception, so the test can look at the
    // message and exit code instead of ending with the program.
    const win32::testing::ScopedThrowingSink sink;
    // A picture name, a DDS name and a bare name take different ways through the readers, and each
    // must end in the same error, with the name as it was asked for.
    for (const std::string name : {"missing.png", "missing.dds", "missing"}) {
        try {
            Manager().GetTexture(name);
            ADD_FAILURE() << name << " did not end the program";
        } catch (const win32::testing::FatalErrorRaised& fatal) {
            EXPECT_EQ(fatal.what(), "Could not load texture " + name);
            EXPECT_EQ(fatal.exitCode, 1);
        }
    }
}

TEST_F(TextureManagerTest, ATextureAskedForOutsideStartUpToShutDownIsNullAndTheFirstAskIsReported)
{
    WriteImage(kHud);
    // A manager of its own, because the shared one may have been started by another test and the
    // report is made only once.
    CTextureManager manager;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(manager.GetTexture("hud.png"), nullptr);
    // The second ask also answers null but adds nothing to the report, which is compared as a
    // whole below.
    EXPECT_EQ(manager.GetTexture("wall.png"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: the texture manager is asked for hud.png while it is not started; no texture answers\n");

    manager.Startup();
    manager.AddSearchPath("data/textures/");
    manager.Shutdown();
    ::testing::internal::CaptureStderr();
    // The one report was made before start-up, and a run in between does not renew it, so this ask
    // is silent. The picture does exist, so null comes from the manager's state and not from a
    // missing file.
    EXPECT_EQ(manager.GetTexture("hud.png"), nullptr) << "after shut-down";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TextureManagerTest, OneBaseNameNamesOneTextureWhateverItsExtensionOrLetterCase)
{
    WriteImage(kHud);
    Start();
    ox::Texture* hud = Manager().GetTexture("hud.png");
    ASSERT_NE(hud, nullptr);
    EXPECT_STREQ(hud->name, "hud");
    // No hud.dds exists. The base name is looked up among the loaded textures first, so no reader
    // is asked and the program does not end.
    EXPECT_EQ(Manager().GetTexture("hud.dds"), hud);
    EXPECT_EQ(Manager().GetTexture("HUD.png"), hud);
    EXPECT_EQ(Manager().GetTexture("hud"), hud);
    // An empty name answers null, where other names that cannot be found end the program.
    EXPECT_EQ(Manager().GetTexture(""), nullptr);
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 1u);
}

TEST_F(TextureManagerTest, NamesLongerThanTheEngineKeepsMeetAsOneTexture)
{
    // The engine's name field has one place for the end mark, so these characters fill it
    // completely and the endings _one and _two are cut off.
    const std::string shared(ox::kTextureNameSize - 1, 'n');
    WriteImage({shared + "_one", 2, 2, 5});
    Start();
    ox::Texture* first = Manager().GetTexture(shared + "_one.png");
    ASSERT_NE(first, nullptr);
    // There is no picture for _two; the answer comes from the shortened name, which equals that of
    // the first texture.
    EXPECT_EQ(Manager().GetTexture(shared + "_two.png"), first);
    EXPECT_EQ(CountTextures(Manager().GetDictionary()), 1u);
}

TEST_F(TextureManagerTest, DDSNamesGoToTheDriversReaderAndBareNamesTryTheImageReadersFirst)
{
    ox::testing::DDSFile dds;
    dds.fourCC = D3DFMT_DXT1;
    // DXT1 stores each block of 4 x 4 texels in 8 bytes; 8 x 8 texels are 4 blocks, so 32 bytes.
    dds.data = ox::testing::D3D9TextureTest::Pattern(32, 3);  // 8 x 8 texels
    for (const char* file : {"effects/Laser02.dds", "glow.dds", "pair.dds", "effects/flare.dds"}) {
        m_served.Write(std::string("data/textures/") + file, dds.Bytes());
    }
    // The picture has the base name of pair.dds but is 4 texels wide instead of 8 and not
    // compressed, so the result shows which reader answered.
    WriteImage({"pair", 4, 2, 40});
    struct SCase {
        const char* name;
        bool fromDDS;
    };
    // Laser02 and flare lie only in the effects folder, so the DDS reader has to go through the
    // search paths as well. flare has no picture, and so its bare name falls through to the DDS
    // reader.
    const SCase cases[] = {
        {"Laser02.dds", true},
        {"glow.DDS", true},
        {"pair", false},  // a picture of the same name is read first
        {"flare", true},
    };
    Start();
    // The engine's own readers may have been pointed elsewhere since.
    ox::ImageSetPath("");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ox::Texture* texture = Manager().GetTexture(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(ox::D3D9RasterIsCompressed(texture->raster), c.fromDDS ? 1 : 0);
        EXPECT_EQ(texture->raster->width, c.fromDDS ? 8 : 4);
    }
}

TEST_F(TextureManagerTest, AFolderAddedTwiceIsSearchedOnceAndARemovedOneNoLonger)
{
    Start();
    const std::string joined = "data/textures/;data/textures/effects/;";
    // Start has added this folder already; adding it again must neither repeat it nor move it
    // behind the effects folder.
    Manager().AddSearchPath("data/textures/");
    EXPECT_EQ(Manager().GetSearchPath(), joined);
    // The engine's image readers search a path of their own, which must follow the manager's after
    // each change.
    EXPECT_STREQ(ox::ImageGetPath(), joined.c_str());

    // One removal is enough although the folder was added twice, since it is kept only once.
    Manager().RemoveSearchPath("data/textures/");
    EXPECT_EQ(Manager().GetSearchPath(), "data/textures/effects/;");
    EXPECT_STREQ(ox::ImageGetPath(), "data/textures/effects/;");
}

// Needs neither manager nor device, so it runs without the fixture. Only the last extension is
// cut, as in sky.box.dds, and a name that is all extension leaves nothing.
TEST(TextureBaseName, IsTheTextBeforeTheLastDot)
{
    EXPECT_EQ(GetBaseName("hud.png"), "hud");
    EXPECT_EQ(GetBaseName("sky.box.dds"), "sky.box");
    EXPECT_EQ(GetBaseName("Laser02"), "Laser02");
    EXPECT_EQ(GetBaseName(".png"), "");
}

}  // namespace

}  // namespace gd
