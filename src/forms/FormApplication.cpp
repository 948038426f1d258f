/*
 * Keeps the program's windows by name. Registered factories create a window on first use. show and
 * hide move it within stacking_, which lists windows most recently shown last, and unload hands it
 * to Qt's deferred deletion. Each change of visibility ends in updateHeldWindows, which disables
 * any window a visible dialog holds and makes the dialog transient for it. Handlers run through
 * guard, which reports escaping errors and, once the outermost handler returns, shows the home
 * window or ends the program when no window is visible.
 */
#include "forms/FormApplication.h"

#include "camera/CameraError.h"
#include "forms/Form.h"
#include "forms/NewWindowInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

namespace lumen::forms {

FormApplication::FormApplication(Services services) : services_(std::move(services)) {
    uptime_.start();
    // The default clock counts milliseconds since construction; setClock replaces it.
    clock_ = [this] { return uptime_.elapsed(); };
    // Installed on the application object, the filter sees events for every window and asks back
    // through shownLately.
    newWindowInput_ = std::make_unique<NewWindowInput>([this](const Form& form) { return shownLately(form); });
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(newWindowInput_.get());
}

bool FormApplication::shownLately(const Form& form) const {
    const auto shown = shownAt_.find(&form);
    // Example: with a 400 ms double-click interval, a window shown at 1000 counts as shown lately
    // until the clock reaches 1400.
    return shown != shownAt_.end() &&
           clock_() - shown->second < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

FormApplication::~FormApplication() {
    // The filter calls back into this object, so it is removed before the rest is torn down.
    newWindowInput_.reset();
    stacking_.clear();
    active_ = nullptr;
    loaded_.clear();
    // Windows still waiting for deferred deletion are deleted here. A QPointer that Qt already
    // cleared yields nullptr, and deleting nullptr does nothing.
    for (const QPointer<Form>& form : unloaded_)
        delete form.data();
}

void FormApplication::registerForm(const QString& name, Factory factory) {
    // Registering a name again replaces its factory; a window already loaded under that name
    // stays.
    factories_[name] = std::move(factory);
}

Form& FormApplication::form(const QString& name) {
    if (Form* existing = loaded(name))
        return *existing;
    const auto factory = factories_.find(name);
    if (factory == factories_.end())
        throw std::out_of_range("no window is registered under the name " + name.toStdString());
    std::unique_ptr<Form> created = factory->second(*this);
    Form& form = *created;
    // The window is stored and stacked before Form_Load runs, so a Form_Load that asks for its own
    // window by name finds it instead of creating a second one.
    loaded_[name] = std::move(created);
    stacking_.push_back(&form);
    form.Form_Load();
    return form;
}

Form* FormApplication::loaded(const QString& name) const {
    const auto it = loaded_.find(name);
    return it == loaded_.end() ? nullptr : it->second.get();
}

void FormApplication::show(const QString& name) {
    // After end(), nothing is shown again.
    if (ended_)
        return;
    started_ = true;
    Form& shown = form(name);
    // Moving the window to the end of stacking_ makes it the first one activateTopmostVisible
    // finds.
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), &shown), stacking_.end());
    stacking_.push_back(&shown);
    // Before the window is mapped, so the window system places it over the window it holds at once.
    if (Form* held = loaded(shown.heldWindow()); held && held->isVisible())
        keepInFront(shown, *held);
    if (beforeShow_)
        beforeShow_(shown);
    // Only a hidden window gets its saved place back and a new shown time; showing a visible
    // window again keeps both.
    if (!shown.isVisible()) {
        shown.restorePlace();
        shownAt_[&shown] = clock_();
    }
    shown.show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        shown.raise();
    activate(shown);
    // Held windows are recomputed after each show, since the new window may hold another.
    updateHeldWindows();
}

void FormApplication::hide(const QString& name) {
    Form* form = loaded(name);
    if (!form || form->isHidden())
        return;
    form->hide();
    // When the active window is hidden, activation passes to the most recently shown visible
    // window.
    if (active_ == form) {
        active_ = nullptr;
        activateTopmostVisible();
    }
    updateHeldWindows();
}

void FormApplication::unload(const QString& name) {
    Form* form = loaded(name);
    if (!form)
        return;
    form->Form_Unload();
    // The window may be running the very handler that unloads it: hide it and forget it now,
    // destroy it once control is back in the event loop.
    std::unique_ptr<Form> owned = std::move(loaded_[name]);
    loaded_.erase(name);
    shownAt_.erase(form);
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), form), stacking_.end());
    form->hide();
    form->setObjectName(QString());
    unloaded_.emplace_back(owned.release());
    form->deleteLater();
    // Entries whose windows Qt has already deleted are dropped, so unloaded_ does not grow with
    // each unload.
    unloaded_.erase(std::remove_if(unloaded_.begin(), unloaded_.end(),
                                   [](const QPointer<Form>& f) { return f.isNull(); }),
                    unloaded_.end());
    if (active_ == form) {
        active_ = nullptr;
        activateTopmostVisible();
    }
    updateHeldWindows();
}

QStringList FormApplication::visibleForms() const {
    QStringList names;
    for (const auto& [name, form] : loaded_)
        if (form->isVisible())
            names << name;
    return names;
}

void FormApplication::activate(Form& form) {
    // Form_Activate runs only when the active window actually changes.
    if (active_ == &form)
        return;
    active_ = &form;
    QApplication::setActiveWindow(&form);
    form.Form_Activate();
}

void FormApplication::activateTopmostVisible() {
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        if ((*it)->isVisible()) {
            activate(**it);
            return;
        }
    }
}

void FormApplication::windowActivated(Form& form) {
    // Ignored for a hidden window, for the window that is already active, and for a window no
    // longer registered under its name, such as one being unloaded.
    if (!form.isVisible() || active_ == &form || loaded(form.objectName()) != &form)
        return;
    // A click on a held window brings its dialog back to the front instead.
    if (Form* holder = holderOf(form)) {
        holder->raise();
        holder->activateWindow();
        return;
    }
    // Form_Activate is handler code, so it runs through the guard.
    guard([&] { activate(form); });
}

Form* FormApplication::holderOf(const Form& form) const {
    // Searching from the most recently shown end returns the topmost visible holder when several
    // windows name the same held window.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->heldWindow().isEmpty() && (*it)->heldWindow() == form.objectName())
            return *it;
    return nullptr;
}

void FormApplication::updateHeldWindows() {
    for (const auto& [name, form] : loaded_) {
        Form* holder = holderOf(*form);
        // A window is enabled exactly when no visible window holds it.
        form->setEnabled(holder == nullptr);
        if (holder && form->isVisible())
            keepInFront(*holder, *form);
    }
}

void FormApplication::keepInFront(Form& holder, Form& held) {
    // The window system keeps a window in front of the one it is transient for.
    holder.winId();
    held.winId();
    holder.windowHandle()->setTransientParent(held.windowHandle());
}

void FormApplication::guard(const std::function<void()>& handler) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    {
        // handlerDepth_ counts nested guards, so a handler that runs another handler leaves the
        // visible-window check to the outermost one.
        Depth depth(handlerDepth_);
        runReporting(handler);
    }
    if (handlerDepth_ == 0)
        keepAWindowVisible();
}

void FormApplication::runReporting(const std::function<void()>& action) {
    const auto unexpected = [] {
        return QApplication::translate("FormApplication",
                                       "An unexpected error stopped this action. Please try again.");
    };
    try {
        action();
    } catch (const camera::CameraError& error) {
        // A camera error carries a description meant for the user and is shown as it is.
        report(error.description());
    } catch (const std::exception& error) {
        // A programming error: its text is for the developer's log, not for the user.
        qWarning("An action ended with an error: %s", error.what());
        report(unexpected());
    } catch (...) {
        report(unexpected());
    }
}

QString FormApplication::messageTitle() const {
    return messageTitle_ ? messageTitle_() : QApplication::applicationDisplayName();
}

void FormApplication::report(const QString& description) {
    services_.pointer->set(Pointer::Default);
    services_.messages->MsgBox(description, msgbox::Critical, messageTitle());
}

// No way of leaving a handler may leave the program running with no window to work with.
void FormApplication::keepAWindowVisible() {
    // Nothing is done before the first show, after end, or while any window is visible.
    if (!started_ || ended_ || !visibleForms().isEmpty())
        return;
    if (!homeForm_.isEmpty() && isRegistered(homeForm_))
        runReporting([this] { show(homeForm_); });
    // If there is no home window, it is unregistered, or it failed to show, the program ends.
    if (visibleForms().isEmpty())
        end();
}

void FormApplication::end() {
    if (ended_)
        return;
    // Set first, so any show call made while shutting down does nothing.
    ended_ = true;
    for (const auto& [name, form] : loaded_)
        form->hide();
    active_ = nullptr;
    services_.pointer->set(Pointer::Default);
    services_.programEnd->end();
}

} // namespace lumen::forms
