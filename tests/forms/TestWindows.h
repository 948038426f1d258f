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

// A dialog: OK is its default button, Escape its way out (the close box, which counts).
struct FrmDialog : CountingForm {
    static constexpr const char* Name = "FrmDialog";
    explicit FrmDialog(FormApplication& app) : CountingForm(app, Name) {
        CmdOk = new CommandButton("CmdOk", "OK", this);
        CmdOk->onClick([this] { ++oks; });
        setDefaultButton(CmdOk);
        leaveOnEscape();
        onExit = [this] { ++leaves; };
    }
    CommandButton* CmdOk;
    int oks = 0, leaves = 0;
};

// Two windows of the wizard's page size.
struct FrmPageOne : CountingForm {
    static constexpr const char* Name = "FrmPageOne";
    explicit FrmPageOne(FormApplication& app) : CountingForm(app, Name) { usePageSize(); }
};
struct FrmPageTwo : CountingForm {
    static constexpr const char* Name = "FrmPageTwo";
    explicit FrmPageTwo(FormApplication& app) : CountingForm(app, Name) { usePageSize(); }
};

} // namespace lumen::forms::test
