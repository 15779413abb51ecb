/*
 * Tests the wizard's logic on two levels. Table tests call the text helpers, the folder-page rule
 * and the finish texts directly with hand-made models. Fixture tests drive a complete wizard with
 * clicks, keys and idle runs, then look at the page labels, the model and the temporary install
 * root. In those, the licence and the bundle have to be on disk before open(), and pages are
 * reached in the wizard's own order, since a click acts on whatever page is showing.
 */
#include "WizardFixture.h"

#include "CTextEdit.h"
#include "KWOIPageFinish.h"
#include "KWOIPageVSTPath.h"
#include "KWOIVSTFolder.h"
#include "KWWIDataHelper.h"
#include "KWWITextHelper.h"
#include "KWWorkerState.h"

#include <filesystem>

namespace
{
using namespace WizardGeometry;

TEST(TextHelpers, WordWrap)
{
    std::string tenBlanks; // "aaaaaaaaa bbbbbbbbb ..." : a blank every 10 characters, 100 long
    // The tenth group ends in "x" instead of a blank, so the text is exactly 100 long and has no
    // trailing blank.
    for (int i = 0; i < 10; ++i)
        tenBlanks += std::string(9, static_cast<char>('a' + i)) + (i < 9 ? " " : "x");
    // 149 characters in all, but no line is longer than 49: existing line breaks restart the
    // count, so nothing may change at width 72.
    std::string fifties = std::string(49, 'a') + "\n" + std::string(49, 'b') + "\n" + std::string(49, 'c');
    std::string expected = tenBlanks;
    // Blanks sit at 9, 19, 29 and so on up to 89. Index 69 is the last one within 72 columns, and
    // the 30 characters after it fit on one line.
    expected[69] = '\n';
    struct Case
    {
        std::string text;
        int width;
        std::string wrapped;
    };
    // A word longer than the width is neither split nor followed by a break: the blank after the
    // 100 letters stays a blank. At width 5, "one two" needs 7 columns, so each word gets its own
    // line.
    const Case cases[] = {
        {tenBlanks, 72, expected},
        {fifties, 72, fifties},
        {std::string(100, 'w') + " end", 72, std::string(100, 'w') + " end"},
        {"short text", 72, "short text"},
        {"one two three", 5, "one\ntwo\nthree"},
        {"", 72, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KWWITextHelper::wordWrap(c.text, c.width), c.wrapped) << c.text;
        // Wrapping turns blanks into line breaks in place, so the length never changes.
        EXPECT_EQ(KWWITextHelper::wordWrap(c.text, c.width).size(), c.text.size());
    }
}

// The link comes back behind as many blanks as there were characters before it, which keeps its
// column in the line: "See here: " gives 10. Text after the link is dropped, and a line without an
// acceptable link gives an empty string.
TEST(TextHelpers, ExtractURL)
{
    const std::string https = "https://ostrevan.example/a.html";
    struct Case
    {
        std::string line;
        std::string url;
    };
    const Case cases[] = {
        {"See here: " + https + " now", std::string(10, ' ') + https},
        {"www.first.audio then http://second.audio/x.html", std::string(21, ' ') + "http://second.audio/x.html"},
        {"    https://ostrevan.example/page.htm", "    https://ostrevan.example/page.htm"},
        {"https://ostrevan.example/no-end", ""},
        {"no link at all.html", ""},
        {"index.html then https://x.audio/", "                https://x.audio/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KWWITextHelper::extractURL(c.line), c.url) << c.line;
}

// The limit n leaves out the terminator, so a buffer needs n + 1 characters. The result is the
// full length of the chosen text, and a value above n tells the caller that the copy was cut.
TEST(TextHelpers, BoundedCopy)
{
    struct Case
    {
        const char* source;
        size_t n;
        char separator;
        const char* copied;
        size_t length;
    };
    // With a separator, the source is a list of alternatives. "toolong" exceeds 3, so "ok" is
    // taken and 2 returned; when none fits, the last one is cut to "way" and its full length 10
    // returned.
    const Case cases[] = {
        {"abcdef", 3, '\0', "abc", 6},
        {"abc", 8, '\0', "abc", 3},
        {"toolong;ok;x", 3, ';', "ok", 2},
        {"toolong;waytoolong", 3, ';', "way", 10},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        EXPECT_EQ(kw_strncpy(buffer, c.source, c.n, c.separator), c.length) << c.source;
        EXPECT_STREQ(buffer, c.copied) << c.source;
    }
}

// Sets just the three fields that the folder rule reads; names, failure marks and target paths are
// left to the tests that need them.
PackageInfo package(int kind, int platform, bool selected)
{
    PackageInfo p;
    p.kind = kind;
    p.platform = platform;
    p.selected = selected;
    return p;
}

TEST(VSTFolder, OneRuleForThePageAndTheFolder)
{
    struct Case
    {
        std::vector<PackageInfo> packages;
        bool pageShown;
    };
    // The page appears when at least one selected package has kind 3 and a platform other than 0.
    // Clearing the selection or using platform 0 is enough to hide it, and one match suffices
    // among others.
    const Case cases[] = {
        {{package(1, 0, true), package(7, 0, true)}, false},
        {{package(3, 0, true), package(3, 0, true)}, false},
        {{package(3, 2, false), package(1, 0, true)}, false},
        {{package(3, 2, true)}, true},
        {{package(3, 0, true), package(3, 3, true)}, true},
        {{package(3, 1, true)}, true},
        {{package(3, 4, true), package(4, 2, true)}, true},
    };
    for (const Case& c : cases)
    {
        InstallerModel model;
        model.packages = c.packages;
        EXPECT_EQ(KWOIVSTFolder::needsFolderPage(model), c.pageShown);
        // The page has to be shown exactly when some package would use the folder. If the two
        // disagreed, the wizard would ask for a folder nobody uses, or install into one it never
        // asked for.
        const bool anyUses = std::any_of(c.packages.begin(), c.packages.end(), KWOIVSTFolder::usesChosenFolder);
        EXPECT_EQ(anyUses, c.pageShown);
    }
}

// The model and both worker states carry over from step to step, so the order matters: each step
// changes only what its outcome depends on and inherits the rest.
TEST(FinishTexts, EveryOutcome)
{
    InstallerModel model;
    model.productName = "Tavro";
    KWWorkerState initRun;
    KWWorkerState installRun;

    model.errorCode = 2;
    auto t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[0], "Initialisation Error");
    EXPECT_EQ(t[1], "");
    EXPECT_EQ(t[2], "Error: This is not a valid Ostrevan Installer.");
    EXPECT_EQ(t[3], "There are no product packages contained (Error code: 2).");

    EXPECT_EQ(t[5], KWOIPageFinish::downloadAgainText);

    // For this code the details come from the initialisation worker's last error, its two parts
    // joined by a blank.
    model.errorCode = 6;
    initRun.lastError.set("File corrupted.", "Installer was corrupted.");
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[3], "Error code: 6");
    EXPECT_EQ(t[4], "File corrupted. Installer was corrupted.");
    EXPECT_EQ(t[5], "Please download the installer again.");

    // A worker that could not run is no fault of the download.
    model.errorCode = 8;
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[5], "");

    // Without an error code the texts describe the install run, although initRun still holds its
    // old error.
    model.errorCode = 0;
    PackageInfo a = package(1, 0, true);
    a.displayName = "Tavro AU (MacOS)";
    PackageInfo b = package(4, 0, true);
    b.displayName = "Tavro VST3";
    b.failed = true;
    PackageInfo c = package(3, 2, true);
    c.displayName = "Tavro VST2.4";
    c.failed = true;
    // Two packages are marked as failed; the heading names the first one in bundle order.
    model.packages = {a, b, c};
    installRun.lastError.set("Couldn't set file attributes", "/x/y");
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[0], "Completing the Tavro");
    EXPECT_EQ(t[2], "Setup failed during installation of Tavro VST3");
    EXPECT_EQ(t[3], "Couldn't set file attributes: /x/y");
    EXPECT_EQ(t[4], "Click Finish to exit Setup.");

    // A failed mark on a package that was not selected is no failure.
    model.packages[1].selected = false;
    // Only the deselected package keeps its mark now. installRun still holds the error text set
    // above, which alone must not turn success into failure.
    model.packages[2].failed = false;
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[2], "Setup has finished installing Tavro");
    EXPECT_EQ(t[3], "on your computer.");

    // Nothing selected: nothing was installed, and the page says so.
    for (PackageInfo& p : model.packages)
        p.selected = false;
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[2], "No component was selected, so nothing was installed");
    EXPECT_EQ(t[3], "on your computer.");
    model.packages[0].selected = true;

    // A run that ended in error with no package marked (its thread never started) is no success.
    installRun.lastError.set("Error", "The worker thread could not start.");
    installRun.status.store(KWWorkerState::error);
    // With no selected package marked, the worker's status decides, and the product name stands in
    // for a package name.
    t = KWOIPageFinish::outcomeTexts(model, &initRun, &installRun);
    EXPECT_EQ(t[2], "Setup failed during installation of Tavro");
    EXPECT_EQ(t[3], "Error: The worker thread could not start.");
}

class FinishPageTest : public WizardFixture
{
protected:
    // Joins the labels in page order, one per line, so a test can search the page as a whole.
    std::string shownText() const
    {
        std::string all;
        for (CTextLabel* line : static_cast<KWOIPageFinish*>(ui->getPage(kPageFinish))->lines)
            all += line->getText() + "\n";
        return all;
    }
};

TEST_F(FinishPageTest, ADamagedBundleSaysOnceToDownloadTheInstallerAgain)
{
    writeLicence("x");
    writeBundle({pluginPackage(4, 0, "Tavro.vst3", std::string(4000, 'v'))});
    const std::string bundle = temp / "Resources/QDData.qdbundle";
    Bytes bytes = readBytes(bundle);
    // XOR with a nonzero mask changes the byte whatever its value, and the file keeps its length.
    // This has to happen before open().
    bytes[bytes.size() / 2] ^= 0x5A;
    writeBytes(bundle, bytes);
    open();
    // No click is needed: a failed initialisation leads to the finish page through idle runs
    // alone.
    ASSERT_TRUE(reachPage(kPageFinish));
    const std::string text = shownText();
    EXPECT_NE(text.find("Error: This is not a valid Ostrevan Installer."), std::string::npos) << text;
    const size_t first = text.find("download the installer again");
    ASSERT_NE(first, std::string::npos) << text;
    // Starting one past the first match skips that match, and the bare word also catches a second
    // request in other wording.
    EXPECT_EQ(text.find("download", first + 1), std::string::npos) << text;
}

TEST_F(FinishPageTest, AnInstallOfNothingSaysThatNothingWasInstalled)
{
    writeLicence("x");
    writeBundle({pluginPackage(1, 0, "Tavro.component", "au"), pluginPackage(4, 0, "Tavro.vst3", "vst3")});
    open();
    goToSelection();
    // Both boxes start out checked, so one click on each clears the selection.
    click(checkBox(0));
    click(checkBox(1));
    click(slot(1));
    ASSERT_TRUE(reachPage(kPageFinish));
    auto* finish = static_cast<KWOIPageFinish*>(ui->getPage(kPageFinish));
    EXPECT_EQ(finish->lines[2]->getText(), "No component was selected, so nothing was installed");
    EXPECT_EQ(finish->lines[3]->getText(), "on your computer.");
    EXPECT_EQ(shownText().find("finished installing"), std::string::npos);
    // Not even an empty target folder may be left in the install root.
    EXPECT_TRUE(std::filesystem::is_empty(temp / "root"));
}

// The VST folder page with a VST2.4 package for another platform in the bundle.
class VSTPathTest : public WizardFixture
{
protected:
    // The package for platform 2 brings up the page; the one for platform 0 is there to show that
    // it ignores the chosen folder. Tests index the model's packages in this order.
    void SetUp() override
    {
        writeLicence("x");
        writeBundle({pluginPackage(3, 2, "Tavro", "vst2"), pluginPackage(3, 0, "Tavro.vst", "mac")});
        open();
        goToSelection();
        click(slot(1));
        ASSERT_EQ(ui->getCurrentPage(), kPageVSTPath);
        page = static_cast<KWOIPageVSTPath*>(ui->getPage(kPageVSTPath));
    }
    // Focuses the field, selects its text with Ctrl+A, replaces it and confirms with Enter. An
    // empty folder needs the back key, as there is no character to replace the selection.
    void typeFolder(const std::string& folder)
    {
        input->click(panelLeft + 300, panelTop + 175);
        KitKeyCode all;
        all.character = 'a';
        all.modifiers = CButtonState::kControl;
        ui->getFrame()->onKeyDown(all);
        if (folder.empty())
            input->key(KitVirtualKey::back);
        else
            input->type(folder);
        input->key(KitVirtualKey::enter);
    }
    KWOIPageVSTPath* page = nullptr;
};

TEST_F(VSTPathTest, TypedFolderMustBeAbsoluteAndIsUsedByThePackagesThatShowedThePage)
{
    EXPECT_EQ(page->pathEdit->getText(), KWWIDataHelper::getRootPath(3, 0, ""));
    struct Case
    {
        std::string folder;
        std::string warning;
    };
    const std::string relative = "Please enter a full folder path, starting with \"/\".";
    const std::string root = "Please choose a folder below \"/\".";
    const std::string climbs = "Please enter the folder without \"..\" in its path.";
    // Empty parts and "." count for nothing, so "/././/" comes down to the root. ".." is refused
    // wherever it stands, even in "/opt/../x", which would still end below the root.
    const Case refused[] = {
        {"", relative},      {"relative/folder", relative}, {"/", root},        {"//", root},
        {"/.", root},        {"/./", root},                 {"/././/", root},   {"/..", climbs},
        {"/opt/../x", climbs},
    };
    for (const Case& c : refused)
    {
        typeFolder(c.folder);
        click(slot(1));
        EXPECT_EQ(ui->getCurrentPage(), kPageVSTPath) << '"' << c.folder << '"';
        EXPECT_TRUE(page->folderWarning->isVisible()) << '"' << c.folder << '"';
        EXPECT_EQ(page->folderWarning->getText(), c.warning) << '"' << c.folder << '"';
    }
    typeFolder("/opt/vst");
    click(slot(1));
    ASSERT_EQ(ui->getCurrentPage(), kPageInstall);
    // Only the package that needed the page receives the folder; the other keeps an empty target
    // and lands in its default path, as the files below confirm.
    EXPECT_EQ(ui->getModel()->packages[0].targetPath, "/opt/vst");
    EXPECT_EQ(ui->getModel()->packages[1].targetPath, "");
    ASSERT_TRUE(reachPage(kPageFinish));
    EXPECT_EQ(readText(temp / "root/opt/vst/Tavro/payload.bin"), "vst2");
    EXPECT_EQ(readText(temp / ("root" + KWWIDataHelper::getRootPath(3, 0, "") + "/Tavro.vst/payload.bin")), "mac");
}

TEST_F(VSTPathTest, BrowseBackAndCancel)
{
    click(slot(2)); // Back
    ASSERT_EQ(ui->getCurrentPage(), kPageSelection);
    click(slot(1));
    ASSERT_EQ(ui->getCurrentPage(), kPageVSTPath);

    input->click(panelLeft + 398, panelTop + 175); // Browse
    ASSERT_TRUE(platform.pendingChooser);
    EXPECT_EQ(platform.chooserTitle, "Select VST Destination Directory");
    // A null result stands for a cancelled chooser, a pointer to a string for the chosen folder.
    platform.pendingChooser(nullptr); // cancelled: the field keeps its text
    EXPECT_EQ(page->pathEdit->getText(), KWWIDataHelper::getRootPath(3, 0, ""));
    input->click(panelLeft + 398, panelTop + 175);
    const std::string chosen = "/srv/audio/vst";
    const std::string other = "/elsewhere";
    platform.pendingChooser(&chosen);
    EXPECT_EQ(page->pathEdit->getText(), chosen);

    // A chooser that answers after the wizard is gone writes into nothing: the field (kept alive
    // here past its page) keeps its text, and the page's memory is not touched.
    input->click(panelLeft + 398, panelTop + 175);
    auto late = platform.pendingChooser;
    CTextEdit* field = page->pathEdit;
    // Takes an extra reference, given back by forget() at the end; without it, reading the field
    // after the reset would touch freed memory.
    field->remember();
    ui->close();
    // From here page dangles and must not be used. TearDown sees the empty pointer and skips its
    // own close().
    ui.reset();
    late(&other);
    EXPECT_EQ(field->getText(), chosen);
    field->forget();
}

TEST_F(VSTPathTest, CancelEndsTheWizard)
{
    // Slot 0 is the rightmost button. The fake host only counts the request, so the wizard still
    // exists for TearDown to close.
    click(slot(0));
    EXPECT_EQ(host.quits, 1);
}
} // namespace
