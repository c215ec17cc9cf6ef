// The table file a file dialog answered: its folder as the editor takes it, and whether a file was
// chosen at all.
#include "windows/tableeditor.h"

#include <gtest/gtest.h>

namespace tarvo::windows {
namespace {

// One row per call: path and file go in, folder is the exact string expected back, trailing slash
// included.
struct FolderCase {
    // Becomes the test's name suffix, so it must be unique within the suite and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* path;
    const char* file;
    const char* folder;
};

class FolderOfChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfChoice, IsThePathUpToTheFileName) {
    EXPECT_EQ(folderOfChoice(QString::fromUtf8(GetParam().path), QString::fromUtf8(GetParam().file)),
              QString::fromUtf8(GetParam().folder));
}

// The rows pin down the edge cases: the name matches regardless of case, and its first occurrence
// wins, so /p/t.FCT/t.FCT with t.FCT gives /p/ rather than /p/t.FCT/. A name absent from the path
// falls back to cutting after the last slash, and empty input gives an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderOfChoice,
    ::testing::Values(FolderCase{"FileInItsFolder", "/p/Calibrations/tab_010.FAC", "tab_010.FAC", "/p/Calibrations/"},
                      FolderCase{"NameInOtherCase", "/p/Calibrations/TAB_010.fac", "tab_010.FAC", "/p/Calibrations/"},
                      FolderCase{"FirstPlaceTheNameStands", "/p/t.FCT/t.FCT", "t.FCT", "/p/"},
                      FolderCase{"NameNotInPathTakesItsFolder", "/p/Calibrations/x.FCT", "other.FCT",
                                 "/p/Calibrations/"},
                      FolderCase{"NothingChosen", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    const char* path;
    const char* file;
    bool complete;
};

class ChosenTableComplete : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChosenTableComplete, NeedsBothPathAndName) {
    // The folder and chosenName stay empty in each case, so the PathAndName row also shows that
    // complete() does not depend on them.
    const ChosenTable chosen{.folder = {},
                             .name = QString::fromUtf8(GetParam().file),
                             .chosenName = {},
                             .path = QString::fromUtf8(GetParam().path)};
    EXPECT_EQ(chosen.complete(), GetParam().complete);
}

// Covers all four combinations of empty and filled path and name; only both filled counts as
// complete.
INSTANTIATE_TEST_SUITE_P(Choices, ChosenTableComplete,
                         ::testing::Values(ChoiceCase{"PathAndName", "/p/a.FCT", "a.FCT", true},
                                           ChoiceCase{"NameOnly", "", "a.FCT", false},
                                           ChoiceCase{"PathOnly", "/p/a.FCT", "", false},
                                           ChoiceCase{"Neither", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::windows
