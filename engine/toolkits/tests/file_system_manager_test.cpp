/*
 * These tests cover the manager that maps path roots and names to file systems: lookup, refusal of
 * duplicates, the maximum, hooks and shutdown. The manager is global; the fixture opens it with
 * "unc" registered as the default, so counts start at one. Callbacks are plain functions and
 * record into static lists, which outlive a test and must be cleared before use. A test destroys
 * those file systems itself that were refused registration or never offered for it.
 */
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/toolkits/tests/file_system_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ox {
namespace {

using ManagerTest = testing::FileSystemTest;

std::vector<std::string>& HookCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void RecordRegister(const char* name)
{
    HookCalls().push_back(std::string("register ") + name);
}

void RecordUnregister(const char* name)
{
    HookCalls().push_back(std::string("unregister ") + name);
}

TEST_F(ManagerTest, PathsChooseTheirFileSystemByRoot)
{
    FileSystem* drive = PosixFileSystemCreate(20, "C:", "C");
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(FileSystemManagerRegister(drive), 1);
    // The root has 151 characters, so a lookup that cut roots to a short buffer would fail. The
    // 300-character path below begins with the same letters but must not match on them.
    std::string longRoot(150, 'r');
    longRoot += ':';
    FileSystem* deep = PosixFileSystemCreate(1, longRoot.c_str(), "deep");
    ASSERT_EQ(FileSystemManagerRegister(deep), 1);

    // Creating a file system looks its name up and notifies when it is free; clearing here leaves
    // only the failed lookup of "c" to be counted.
    Notifications().clear();
    struct Case {
        std::string path;
        FileSystem* expected;
    };
    // Only the text up to the first colon is the root, so "zz:C:x" goes to the default and not to
    // the drive. Roots match in either letter case.
    const Case cases[] = {
        {"c:/data/x.png", drive},
        {"C:x", drive},
        {"data/ui/fullmenu.anm", m_unc},
        {"zz:data/x", m_unc},
        {"zz:C:x", m_unc},
        {longRoot + "x", deep},
        {std::string(150, 's') + ":x", m_unc},
        {std::string(300, 'r') + ":x", m_unc},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystemManagerFindByPath(c.path.c_str()), c.expected) << c.path;
    }
    EXPECT_EQ(FileSystemManagerFind("C"), drive);
    // Names, unlike roots, are compared with their letter case.
    EXPECT_EQ(FileSystemManagerFind("c"), nullptr);
    EXPECT_EQ(Notifications(), std::vector<int>{kFileSystemNotifyNotFound});
}

TEST_F(ManagerTest, RefusesTakenNamesAndRoots)
{
    FileSystem* first = PosixFileSystemCreate(20, "C:", "C");
    // Both creations succeed because names are checked against registered file systems only;
    // registration therefore checks again and refuses the second.
    FileSystem* second = PosixFileSystemCreate(20, "D:", "C");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FileSystemManagerRegister(first), 1);
    EXPECT_EQ(FileSystemManagerRegister(second), 0);
    FileSystemDestroy(second);

    // With the first one registered, creation itself fails for its name, for its root in another
    // letter case, and for a negative slot count.
    EXPECT_EQ(PosixFileSystemCreate(20, "E:", "C"), nullptr);
    EXPECT_EQ(PosixFileSystemCreate(20, "c:", "lower"), nullptr);
    EXPECT_EQ(PosixFileSystemCreate(-1, "F:", "F"), nullptr);
    EXPECT_EQ(FileSystemManagerGet()->count, 2);

    FileSystem* other = PosixFileSystemCreate(1, "G:", "G");
    // A refused root changes nothing: the old one stays and the status remains ready.
    EXPECT_EQ(FileSystemSetRoot(other, "c:"), kFileSystemInitRootInUse);
    EXPECT_STREQ(FileSystemGetRoot(other), "G:");
    EXPECT_EQ(FileSystemSetRoot(other, "H:"), 1);
    EXPECT_STREQ(FileSystemGetRoot(other), "H:");
    EXPECT_EQ(FileSystemGetStatus(other), kFileSystemStatusReady);
    FileSystemDestroy(other);
}

TEST_F(ManagerTest, MaximumLimitsRegistration)
{
    FileSystemManagerClose();
    FileSystemManagerOpen(1);
    // The manager was reopened, so the callback is set again; a lambda is used because the
    // fixture's Record is private.
    FileSystemManagerSetCallback(kFileSystemCallbackNotify, [](int code) { Notifications().push_back(code); });
    FileSystem* first = PosixFileSystemCreate(1, "A:", "A");
    FileSystem* second = PosixFileSystemCreate(1, "B:", "B");
    ASSERT_EQ(FileSystemManagerRegister(first), 1);
    Notifications().clear();
    EXPECT_EQ(FileSystemManagerRegister(second), 0);
    // A full manager refuses the creation as well, not only the registration.
    EXPECT_EQ(PosixFileSystemCreate(1, "C:", "C"), nullptr);
    // The creation finds the name free (6), then the maximum reached (5).
    EXPECT_EQ(Notifications(),
              (std::vector<int>{kFileSystemNotifyFull, kFileSystemNotifyNotFound, kFileSystemNotifyFull}));
    FileSystemDestroy(second);
}

TEST_F(ManagerTest, LookupsFailWithNotificationWhenNothingServes)
{
    FileSystemManagerSetDefault(nullptr);
    EXPECT_EQ(FileSystemManagerFindByPath("data/x"), nullptr);
    EXPECT_EQ(FileSystemManagerFind("none"), nullptr);
    EXPECT_EQ(FileSystemOpenFile(nullptr, "x", kFileSystemRead), nullptr);
    EXPECT_EQ(FileSystemFExists("data/x"), 0);
    // One code for each call in order: two failed lookups give 6, opening on a null file system
    // gives 4, and the existence check gives 6 from its own lookup.
    EXPECT_EQ(Notifications(), (std::vector<int>{6, 6, 4, 6}));

    FileSystemManagerClose();
    Notifications().clear();
    // Lookups on a closed manager return null and still notify, so the callback survives the
    // close.
    EXPECT_EQ(FileSystemManagerFindByPath("C:x"), nullptr);
    EXPECT_EQ(FileSystemManagerFind("unc"), nullptr);
    EXPECT_EQ(Notifications(), (std::vector<int>{6, 6}));
}

TEST_F(ManagerTest, SetCallbackAcceptsOnlyKindOne)
{
    EXPECT_EQ(FileSystemManagerSetCallback(2, nullptr), 0);
    // The rejected call passed null; this notification shows that the installed callback was not
    // replaced by it.
    FileSystemManagerFind("none");
    EXPECT_EQ(Notifications(), std::vector<int>{6});
}

TEST_F(ManagerTest, UnregisterRunsHookAndClearsDefault)
{
    HookCalls().clear();
    FileSystem* drive = PosixFileSystemCreate(1, "C:", "C");
    // Hook 1 runs on registration and hook 2 on removal, so both are set before registering, or
    // the first call would be missed.
    EXPECT_EQ(FileSystemSetHook(drive, 1, &RecordRegister), 1);
    EXPECT_EQ(FileSystemSetHook(drive, 2, &RecordUnregister), 1);
    EXPECT_EQ(FileSystemSetHook(drive, 3, &RecordUnregister), 0);
    EXPECT_EQ(FileSystemGetHook(drive, 2), &RecordUnregister);
    EXPECT_EQ(FileSystemGetHook(drive, 3), nullptr);
    FileSystemManagerRegister(drive);
    FileSystemManagerSetDefault(drive);

    FileSystemManagerUnregister(drive);
    EXPECT_EQ(FileSystemManagerGetDefault(), nullptr);
    EXPECT_EQ(FileSystemManagerGet()->count, 1);
    EXPECT_EQ(HookCalls(), (std::vector<std::string>{"register C", "unregister C"}));
    EXPECT_EQ(FileSystemManagerFindByPath("C:x"), nullptr);
}

TEST_F(ManagerTest, CloseClosesFilesLeftOpenAndForgetsEverything)
{
    HookCalls().clear();
    FileSystemSetHook(m_unc, 2, &RecordUnregister);
    WriteFile("a.txt", "a");
    std::size_t before = OpenDescriptorCount();
    // The pointers are dropped on purpose: closing the manager has to find both files through
    // their slots and give back both descriptors.
    ASSERT_NE(FileSystemFOpen("a.txt", "rb"), nullptr);
    ASSERT_NE(FileSystemFOpen("b.txt", "wb"), nullptr);
    EXPECT_EQ(OpenDescriptorCount(), before + 2);

    FileSystemManagerClose();
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"unregister unc"});
    EXPECT_EQ(FileSystemManagerGetDefault(), nullptr);
    EXPECT_EQ(FileSystemManagerGet()->count, 0);
    EXPECT_EQ(FileSystemFOpen("a.txt", "rb"), nullptr);
}

TEST_F(ManagerTest, SectorSizeComesFromTheRootsFileSystem)
{
    EXPECT_GT(PosixFileSystemGetSectorSize(m_folder.c_str()), 0u);
    // A bare device has no folder of its own and still gives a size, while a missing folder gives
    // 0.
    EXPECT_GT(PosixFileSystemGetSectorSize("C:"), 0u);
    EXPECT_EQ(PosixFileSystemGetSectorSize("/missing/folder/"), 0u);
    EXPECT_EQ(m_unc->bytesPerSector, PosixFileSystemGetSectorSize(m_folder.c_str()));
}

}  // namespace
}  // namespace ox
