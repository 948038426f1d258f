#pragma once
// The window the program opens with: the camera list, the interface chooser and nine buttons. It
// searches for cameras while it loads, lists the cameras of the supported series (tasks/CameraList.h)
// as they answer, and starts the wizard for the selected one (WizardStart.cpp). While it is idle it
// searches again by itself and marks what changed (MainRefresh.cpp, tasks/LiveList.h).

#include "app/WizardState.h"
#include "camera/CameraAccess.h"
#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/ListBox.h"
#include "forms/SimpleControls.h"
#include "forms/WindowWork.h"
#include "tasks/BatchAssign.h"
#include "tasks/LiveList.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <optional>

namespace lumen::app {

class FrmMain final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmMain";
    FrmMain(forms::FormApplication& app, WizardState& state);
    ~FrmMain() override;

    void Form_Load() override;
    void CloseBox_Click() override;

    // Selects the row of the camera with this MAC (as the camera-access component reports it), as a
    // click on the row would, so that the wizard state names it, once the list is there: at once, or
    // when the search in hand has filled it. When no row lists the camera then, `missingNote` (if
    // any) goes on the status line.
    void selectWhenListed(const QString& mac, const QString& missingNote = {});
    // Shows a note after the count on the status line under the list, until the next search.
    void showStatusNote(const QString& note);

    // Discovery instance (the control array cam has only element 0) and the instance that addresses
    // one camera, used by the wizard start, the confirmation pages and the address repair.
    std::unique_ptr<camera::CameraAccess> cam;
    std::unique_ptr<camera::CameraAccess> CamTemp;

    forms::ListBox* List;
    forms::CommandButton* CmdWizard;
    forms::CommandButton* CmdReSearch;
    forms::CommandButton* CmdSearchAddresses;
    forms::CommandButton* CmdLink;
    forms::CommandButton* CmdExit;
    forms::CommandButton* CmdAbout;
    // Beyond the wizard: many cameras at once, and the list kept as a file.
    forms::CommandButton* CmdAssignAddresses;
    forms::CommandButton* CmdUpdateFirmware;
    forms::CommandButton* CmdSaveList;
    // Under the list: what the last search found.
    forms::Label* LblStatus;
    // Above the list: where Search goes (InterfaceChooser.h).
    forms::Label* LblInterface;
    forms::ComboBox* CboInterface;
    // Beside the chooser: the list refreshes by itself every TmrRefresh interval while this is ticked.
    forms::CheckBox* ChkRefresh;
    QTimer* TmrRefresh;

    // Devices another search found (the address-range search) join the list, each once by MAC; the
    // list is filled afresh. Returns how many rows it gained.
    int joinDevices(const std::vector<camera::FoundDevice>& devices);

    // True while a search the user started runs in the background (MainSearch.cpp).
    bool searching() const { return search_.running(); }
    // True while a refresh the window started by itself runs (MainRefresh.cpp).
    bool refreshing() const { return refresh_.running(); }

    // A batch job (Assign Addresses…) is changing the cameras' addresses: from now on "Save List…"
    // refuses the list, until a search begun after the job has ended renews it.
    void batchStarted();
    // The job has ended: the cameras it restarted that were found by range are looked for at their
    // new addresses, and the list is searched again at once when the window is idle (else the user
    // is asked to search before saving it).
    void batchEnded(const std::vector<tasks::CameraResult>& results);

private:
    // Starts a search on the runner; the list fills when it is done. Meanwhile the window repaints,
    // the rest of it is disabled and Search reads Cancel (Escape cancels too).
    void Search();
    // Abandons the search in hand: the list of the search before it comes back.
    void cancelSearch();
    // The cameras found by range earlier in this run, at their addresses: a broadcast search never
    // reaches them, so each search asks them there too.
    std::vector<camera::AddressRange> rangeCamAddresses() const;
    // A device answered the search in hand: a row at once, when it is listed.
    void searchAnswered(const camera::FoundDevice& device);
    // What the worker found: it becomes the list (cam keeps it).
    void searchFound(const std::vector<camera::FoundDevice>& devices, const QString& note);
    void searchEnded(std::exception_ptr failure);
    void setSearching(bool searching);
    // The wizard start's reads of the selected camera (WizardStart.cpp), on reading_.
    struct CameraSettings {
        QString ipAssignment;
        bool answered = false; // the first read was answered: the camera can be set up at its address
        QString dns1, dns2, wlanEnable, wlanMode, wlanESSID, wlanChannel, wlanAuth, wlanSecurity,
            wlanEncryption, wlanKeyFormat, wlanDefaultKey;
        int32_t wireless = 0;
    };
    void readSelectedCamera();
    static CameraSettings readCameraSettings(camera::CameraAccess& camera);
    void cameraRead(const CameraSettings& read);
    void setReading(bool reading);
    void keyPressEvent(QKeyEvent* event) override;
    // Remembers the cameras of the list found only by range, at their addresses, for later searches.
    void rememberRangeCams();
    // Fills the list from cam's devices, the supported series only, with the marks of live_. Rows
    // already showing the same cameras in the same places are updated where they are (a refresh never
    // moves a row); otherwise the list is filled afresh.
    void fillList();
    void showRow(int row, const camera::FoundDevice& device);
    // The refresh by itself (MainRefresh.cpp).
    void ChkRefresh_Click();
    void TmrRefresh_Timer();
    // No search runs and the user is not busy with anything the refresh could disturb.
    bool idleForRefresh() const;
    void startRefresh();
    void refreshAnswered(const camera::FoundDevice& device);
    void refreshFound(const std::vector<camera::FoundDevice>& devices);
    void refreshEnded(std::exception_ptr failure);
    // cam takes the live list's devices, and the list shows them.
    void showLiveList();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showSearchNote(bool listed, const QString& note);
    void showSearchStatus();
    void SelectCamera(bool openWebPage);
    // True when a row of the current list is selected; otherwise asks the user to select one.
    bool rowSelected();
    void List_Click() { SelectCamera(false); }
    void List_DblClick() { SelectCamera(true); }
    void CmdWizard_Click();
    void CmdReSearch_Click();
    void CmdSearchAddresses_Click();
    void CmdLink_Click();
    void CmdExit_Click();
    void CmdAbout_Click();
    void CmdAssignAddresses_Click();
    void CmdUpdateFirmware_Click();
    void CmdSaveList_Click();
    void CboInterface_Click();
    // Fresh camera-access instances, which search where the chooser now says.
    void renewCameraAccess();
    bool selectCamera(const QString& mac);
    void selectPending();

    WizardState& state_;
    bool chooserUsable_ = true; // false on a simulated segment: there is nothing to choose
    bool batchRunning_ = false;
    bool listOutdated_ = false;  // a batch job has changed cameras since the list's search began
    bool searchIsFresh_ = false; // the search in hand began with no batch job running
    struct PendingSelection {
        QString mac, missingNote;
    };
    std::optional<PendingSelection> pendingSelection_; // selectWhenListed, until the search has ended
    forms::WindowWork search_{*this};
    forms::WindowWork reading_{*this};
    forms::WindowWork refresh_{*this};
    tasks::LiveList live_;
    QElapsedTimer listTyped_; // since the user last typed in the list (its keyboard search)
    bool liveShowPending_ = false;
};

} // namespace lumen::app
