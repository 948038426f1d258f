#pragma once
// The login check of the address repair: the camera's administrator ID and password, checked with the
// camera before its address may be changed. The check runs in the background (its key stretching
// takes a moment); the dialog waits with its fields and Yes disabled. Once the camera took the login,
// the main window's CamTemp goes on in the session the check opened.

#include "app/WizardState.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"

namespace lumen::apply {

class FrmChackPassWord final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmChackPassWord";
    FrmChackPassWord(forms::FormApplication& app, app::WizardState& state);

    void CloseBox_Click() override { CmdCancel_Click(); }

    forms::Frame* SSFrame1;
    forms::Frame* SSFrame2;
    forms::Label* Label2;
    forms::TextBox* Text1;
    forms::Label* Label1;
    forms::TextBox* TxtPassWord;
    forms::CommandButton* CmdYes;
    forms::CommandButton* CmdCancel;

private:
    void CmdYes_Click();
    void CmdCancel_Click();
    // The camera's answer: accepted, or the message saying why not.
    void loginChecked(const QString& id, const QString& password, bool accepted, const QString& refusal);
    void setChecking(bool checking);

    app::WizardState& state_;
    forms::WindowWork login_{*this};
};

} // namespace lumen::apply
