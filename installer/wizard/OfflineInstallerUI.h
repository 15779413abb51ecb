#pragma once

#include "IControlListener.h"
#include "InstallerModel.h"
#include "KWInstallerSetup.h"
#include "OfflineInstallerResources.h"
#include "PluginGUIEditor.h"

#include <array>
#include <cstdint>
#include <memory>

class KitPlatformView;
class KWWizardHost;
class KWOIPageBase;
class KWOIPageEula;
class KWOIPageFinish;
class KWOIPageInitialize;
class KWOIPageInstall;
class KWOIPageSelection;
class KWOIPageVSTPath;
class KWOIPageWelcome;
class KWOIWorkerPage;

// The installer's wizard: its frame, the seven pages, the routing between them and the idle
// routine that follows the two workers.
class OfflineInstallerUI : public PluginGUIEditor, public IControlListener
{
public:
    static constexpr uint32_t idleInterval = 160; // ms between two polls of the workers

    OfflineInstallerUI(KWWizardHost& host, KWInstallerSetup setup);
    ~OfflineInstallerUI() override;

    // Opens the wizard on the platform view that shows its frame; false when the frame cannot open.
    bool open(KitPlatformView* parent);
    using PluginGUIEditor::open;
    void setupPages(KitPlatformView* parent);
    void showPage(int32_t index);
    void NotifyPageResult(const int32_t& pageIndex, const int32_t& result);
    void idle() override;
    // Stops the workers (the Install worker between two files) and releases the frame.
    void close() override;
    void valueChanged(CControl*) override {}

    static void forwardPageResult(void* owner, const int32_t& pageIndex, const int32_t& result);

    InstallerModel* getModel() const { return model.get(); }
    int32_t getCurrentPage() const { return currentPage; }
    uint32_t getLastIdleTicks() const { return lastIdleTicks; }
    const OfflineInstallerResources& getResources() const { return resources; }
    // Null for 4 and other values that name no page.
    KWOIPageBase* getPage(int32_t index) const;
    KWOIPageInitialize* getInitializePage() const { return initializePage; }
    KWOIPageInstall* getInstallPage() const { return installPage; }
    // True while the Install worker has not ended.
    bool isInstalling() const;

    // The wizard is to end (its window was closed, a quit or a signal came): a running worker
    // is asked to stop, its page says the wizard is finishing, and the pages no longer move on.
    // The window goes on drawing until workersEnded().
    void beginFinishing();
    bool isFinishing() const { return finishing; }
    // True when no worker runs (at once when none was started).
    bool workersEnded() const;

private:
    std::array<KWOIWorkerPage*, 2> workerPages() const;

    KWWizardHost& host;
    KWInstallerSetup setup;
    std::unique_ptr<InstallerModel> model;
    void* parentView = nullptr;
    uint32_t lastIdleTicks = 0;
    int32_t currentPage = -1;
    bool finishing = false;
    OfflineInstallerResources resources;

    KWOIPageInitialize* initializePage = nullptr;
    KWOIPageSelection* selectionPage = nullptr;
    KWOIPageInstall* installPage = nullptr;
    KWOIPageFinish* finishPage = nullptr;
    KWOIPageWelcome* welcomePage = nullptr;
    KWOIPageEula* eulaPage = nullptr;
    KWOIPageVSTPath* vstPathPage = nullptr;
};
