#pragma once
// The application object of the form runtime: it owns the services and the registry of windows by
// name. A window is created, and its Form_Load run, the first time it is used (shown, or one of its
// controls touched); unload destroys it, so its next use creates it afresh; show and hide keep it.
// Every event handler runs inside guard(), which turns an escaping error into a message box.
// While a window that holds another behind it (Form::heldWindow) is visible, that other window is
// disabled and the holding one is kept in front of it; activating the held window brings the holder.
// A window just shown ignores mouse presses and Enter/Escape for a double-click interval
// (NewWindowInput.h), so a double click on Next never acts on the page Next opened.

#include "forms/Services.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lumen::forms {

class Form;
class NewWindowInput;

class FormApplication {
public:
    using Factory = std::function<std::unique_ptr<Form>(FormApplication&)>;

    explicit FormApplication(Services services);
    ~FormApplication();
    FormApplication(const FormApplication&) = delete;
    FormApplication& operator=(const FormApplication&) = delete;

    const Services& services() const { return services_; }

    // Registers a window class under its name. The typed form passes the given context objects
    // (kept by reference) to the window's constructor after the application: T(app, context...).
    void registerForm(const QString& name, Factory factory);
    template <class T, class... Context> void registerForm(Context&... context) {
        registerForm(QString::fromLatin1(T::Name),
                     [&context...](FormApplication& app) { return std::make_unique<T>(app, context...); });
    }
    bool isRegistered(const QString& name) const { return factories_.count(name) != 0; }

    // The window by name, created and loaded on first use. Throws std::out_of_range for a name that
    // was never registered.
    Form& form(const QString& name);
    template <class T> T& form() { return dynamic_cast<T&>(form(QString::fromLatin1(T::Name))); }
    // The window if it is loaded, without creating it.
    Form* loaded(const QString& name) const;
    bool isLoaded(const QString& name) const { return loaded(name) != nullptr; }

    // Shows the window (loading it first when needed) as an ordinary window and makes it active.
    void show(const QString& name);
    // Hides a loaded window; its controls keep their contents. Not loaded: nothing happens.
    void hide(const QString& name);
    // Runs Form_Unload and destroys the window. Not loaded: nothing happens.
    void unload(const QString& name);
    QStringList visibleForms() const; // sorted by name
    Form* activeForm() const { return active_; }

    // Runs a handler; an error that escapes it restores the default pointer and is shown in a
    // message box (title messageTitle(), critical icon, OK): a camera error's description, for any
    // other error a general sentence (its own text goes to the log). The program keeps running, and
    // if no window is visible afterwards the home window is shown again.
    void guard(const std::function<void()>& handler);
    void setMessageTitle(std::function<QString()> title) { messageTitle_ = std::move(title); }
    QString messageTitle() const;
    void setHomeForm(const QString& name) { homeForm_ = name; }

    // Ends the program at once: every window disappears and nothing more is shown.
    void end();
    bool ended() const { return ended_; }

    // A window got activated by the window system (the user clicked it).
    void windowActivated(Form& form);

    // Work a window runs off the user-interface thread, counted from its start to the moment its
    // last result reached the window (or the window went). A driver that acts as the user (the
    // scenario runner) waits until there is none before its next step, as a user waits for a result.
    // User-interface thread only.
    void backgroundWorkStarted() { ++backgroundWork_; }
    void backgroundWorkEnded() { --backgroundWork_; }
    int backgroundWork() const { return backgroundWork_; }

    // Runs just before any window is shown (to fill in what it shows of the program's state).
    void setBeforeShow(std::function<void(Form&)> hook) { beforeShow_ = std::move(hook); }

    // The clock (ms, monotonic) that times how long ago a window was shown; tests and the scenario
    // runner step it as a person's actions take time.
    void setClock(std::function<qint64()> nowMs) { clock_ = std::move(nowMs); }
    // The time of day the windows show ("not answering since 14:02"); the scenario runner steps it
    // with its person's clock.
    void setWallClock(std::function<QDateTime()> now) { wallClock_ = std::move(now); }
    QDateTime now() const { return wallClock_(); }
    // True while the window was shown less than a double-click interval ago.
    bool shownLately(const Form& form) const;

private:
    void activate(Form& form);
    void activateTopmostVisible();
    // The visible window that holds this one behind it, or nullptr.
    Form* holderOf(const Form& form) const;
    // Disables every loaded window a visible window holds behind it, enables the others.
    void updateHeldWindows();
    static void keepInFront(Form& holder, Form& held);
    void keepAWindowVisible();
    void runReporting(const std::function<void()>& action);
    void report(const QString& description);

    Services services_;
    std::map<QString, Factory> factories_;
    std::map<QString, std::unique_ptr<Form>> loaded_;
    std::vector<QPointer<Form>> unloaded_; // destroyed later, once their handlers have returned
    std::vector<Form*> stacking_;          // loaded windows, most recently shown last
    Form* active_ = nullptr;
    std::function<QString()> messageTitle_;
    std::function<void(Form&)> beforeShow_;
    QString homeForm_;
    std::map<const Form*, qint64> shownAt_;
    QElapsedTimer uptime_;
    std::function<qint64()> clock_;
    std::function<QDateTime()> wallClock_ = [] { return QDateTime::currentDateTime(); };
    std::unique_ptr<NewWindowInput> newWindowInput_;
    int handlerDepth_ = 0;
    int backgroundWork_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace lumen::forms
