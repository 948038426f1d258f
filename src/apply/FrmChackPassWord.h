#pragma once
// The login check of the address repair: the camera's administrator ID and password, checked with the
// camera before its address may be changed.

#include "app/WizardState.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"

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

    app::WizardState& state_;
};

} // namespace lumen::apply
