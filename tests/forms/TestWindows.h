#pragma once
// Small windows that exercise the runtime the way the wizard's windows do.

#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"

#include <functional>

namespace lumen::forms::test {

// Counts its hooks; its close box and its Exit button do what the test says.
class CountingForm : public Form {
public:
    CountingForm(FormApplication& app, const QString& name) : Form(app, name, name) {
        Box = new TextBox("Box", this);
        CmdExit = new CommandButton("CmdExit", "Exit", this);
        CmdExit->onClick([this] { onExit(); });
    }
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_Unload() override { ++unloads; }
    void CloseBox_Click() override { CmdExit->click(); }

    TextBox* Box;
    CommandButton* CmdExit;
    std::function<void()> onExit = [] {};
    int loads = 0, activations = 0, unloads = 0;
};

struct FrmFirst : CountingForm {
    static constexpr const char* Name = "FrmFirst";
    explicit FrmFirst(FormApplication& app) : CountingForm(app, Name) {}
};
struct FrmSecond : CountingForm {
    static constexpr const char* Name = "FrmSecond";
    explicit FrmSecond(FormApplication& app) : CountingForm(app, Name) {}
};

// A dialog that holds FrmFirst behind it.
struct FrmHolding : CountingForm {
    static constexpr const char* Name = "FrmHolding";
    explicit FrmHolding(FormApplication& app) : CountingForm(app, Name) { holdBehind("FrmFirst"); }
};

} // namespace lumen::forms::test
