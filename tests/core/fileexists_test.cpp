// File existence as the checks ask it: the cache answers as the file system does, and sees
// files made or removed in the next round.
#include "FileExistsCache.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

class FileExistsCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CreateTempFileName makes an empty file with a unique name; removing it frees that name
        // for a folder, and wxPATH_MKDIR_FULL creates the folder and its sub in one call.
        dir = wxFileName::CreateTempFileName("exists");
        wxRemoveFile(dir);
        wxFileName::Mkdir(dir + "/sub", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        Write(dir + "/a.wav");
        Write(dir + "/sub/b.wav");
        // One link leads to a file, one to a path that was never made and one to a folder, so
        // existence is asked through a link's target; a failing symlink stops SetUp.
        ASSERT_EQ(symlink((dir + "/a.wav").fn_str(), (dir + "/link.wav").fn_str()), 0);
        ASSERT_EQ(symlink((dir + "/gone.wav").fn_str(), (dir + "/dangling.wav").fn_str()), 0);
        ASSERT_EQ(symlink((dir + "/sub").fn_str(), (dir + "/dirlink").fn_str()), 0);
    }
    // The recursive removal takes the links and sub along with the folder.
    void TearDown() override { wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE); }

    // The temporary wxFFile closes at the end of the statement, so the one-byte file is complete
    // before the next check.
    static void Write(const wxString& path) { wxFFile(path, "wb").Write("x", 1); }

    // Makes the folder look unchanged for a long time, so that its listing is reused.
    static void Age(const wxString& path)
    {
        // Access and modification times go back an hour; the creation time is left as it is.
        const wxDateTime past = wxDateTime::Now() - wxTimeSpan::Hours(1);
        wxFileName::DirName(path).SetTimes(&past, &past, nullptr);
    }

    wxString dir;
};

TEST_F(FileExistsCacheTest, AnswersAsTheFileSystemDoes)
{
    FileExistsCache cache;
    // The paths cover a missing file, a folder, each kind of link, a path through a linked folder,
    // "..", a trailing slash, a missing folder, the root, a relative name and a doubled slash.
    const std::vector<wxString> paths = {
        dir + "/a.wav",   dir + "/sub/b.wav",     dir + "/missing.wav",
        dir + "/sub",     dir + "/link.wav",      dir + "/dangling.wav",
        dir + "/dirlink", dir + "/dirlink/b.wav", dir + "/sub/../a.wav",
        dir + "/",        dir + "/nodir/a.wav",   "/",
        "a.wav",          dir + "//a.wav",
    };
    // Each path is compared with wxFileExists in two rounds, so answers must stay the same once a
    // new round begins.
    for (int round = 0; round < 2; ++round) {
        cache.NewRound();
        for (const wxString& p : paths)
            EXPECT_EQ(cache.Exists(p), wxFileExists(p)) << p;
    }
    // Besides agreeing with wxFileExists, a link to a file counts as existing and a dangling link
    // does not.
    EXPECT_TRUE(cache.Exists(dir + "/link.wav"));
    EXPECT_FALSE(cache.Exists(dir + "/dangling.wav"));
}

TEST_F(FileExistsCacheTest, FilesAddedOrRemovedAreSeenInTheNextRound)
{
    FileExistsCache cache;
    // The first pass runs on a folder just written by SetUp, the second on one whose times were
    // pushed back an hour.
    for (bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "folder unchanged for an hour" : "folder just changed");
        if (aged)
            Age(dir);
        cache.NewRound();
        EXPECT_TRUE(cache.Exists(dir + "/a.wav"));
        EXPECT_FALSE(cache.Exists(dir + "/new.wav"));
        // The folder changes between rounds, and the NewRound below must make both changes
        // visible.
        Write(dir + "/new.wav");
        wxRemoveFile(dir + "/a.wav");
        cache.NewRound();
        EXPECT_TRUE(cache.Exists(dir + "/new.wav"));
        EXPECT_FALSE(cache.Exists(dir + "/a.wav"));
        // Restoring a.wav and removing new.wav gives the aged pass the same starting files.
        wxRemoveFile(dir + "/new.wav");
        Write(dir + "/a.wav");
    }
}
