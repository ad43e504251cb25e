#pragma once

#include <QString>

#include <memory>
#include <vector>

class CInstrument;
class CInstrumentProject;
class CRoute;
class I_DB_TreeItem;
class I_InfoWnd;

// Command ids of an instrument window; each model window picks its buttons.
namespace InstrumentCommand {
inline constexpr int Connect = 32885;
inline constexpr int Disconnect = 33268;
inline constexpr int Find = 32948;
inline constexpr int Receive = 32841;
inline constexpr int Send = 32840;
inline constexpr int Store = 32853;
inline constexpr int Delete = 33216;
inline constexpr int Import = 33953;
inline constexpr int Export = 33954;
} // namespace InstrumentCommand

// The message boxes, input boxes and pauses the instrument window's commands use.
// The window shows real ones; tests script the answers. User-interface thread.
class IInstrumentPrompts
{
public:
    virtual ~IInstrumentPrompts();
    // Yes/No box; true for Yes.
    virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
    virtual void ShowInfo(const QString& caption, const QString& text) = 0;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // The text-input box; false on Cancel, else the text as typed.
    virtual bool AskForString(const QString& prompt, int maxLength, QString& text) = 0;
    // The route-parameters dialog on {expire mode, reference mode}; false on
    // Cancel (the pair then unchanged).
    virtual bool EditRouteParams(int& expireMode, int& referenceMode) = 0;
    // A progress popup with this caption, shown at once.
    virtual std::unique_ptr<I_InfoWnd> CreateInfoWindow(const QString& caption) = 0;
    // Blocks for the pause between routes sent.
    virtual void Sleep(int ms) = 0;
};

// What the commands need of the window's panes.
class IInstrumentView
{
public:
    virtual ~IInstrumentView();
    // The selected projects in list order.
    virtual std::vector<CInstrumentProject*> SelectedProjects() const = 0;
    virtual void ShowEmptyPane() = 0;
    // Empties the list (before the projects it shows may go away).
    virtual void DeleteRows() = 0;
    // Rebuilds the rows from the project vector.
    virtual void Refill() = 0;
    virtual void Repaint() = 0;
    // The project's content pane is the one shown now.
    virtual bool IsContentShown(CInstrumentProject* project) const = 0;
    // Routes were stored into plant trees: the open database windows take in the
    // new data as their online refresh does (the graphs of the stored cells, the
    // data list).
    virtual void TakeInStoredData() = 0;
};

// The enable rules and command sequences of an instrument window, without any
// window: everything goes through the instrument, the view and the prompts,
// none owned. User-interface thread.
class CInstrumentCommands
{
public:
    CInstrumentCommands(CInstrument* instrument, IInstrumentView* view, IInstrumentPrompts* prompts,
                        bool storeNeedsInstrument);

    void SetPrompts(IInstrumentPrompts* prompts) { m_prompts = prompts; }

    bool IsEnabled(int commandId) const;
    // Runs the command when it is enabled; true when it ran.
    bool Run(int commandId);

    void Connect();
    void Disconnect();
    void Find();
    void Receive();
    void Send();
    void Store();
    void Delete();
    void Import();
    void Export();

    // The Delete key: takes the projects out of the list and deletes them, asking
    // nothing and leaving the instrument alone.
    void RemoveFromList(const std::vector<CInstrumentProject*>& projects);

    // A drop of plant-tree items on the project list: a new route of them.
    bool DropTreeItems(const std::vector<I_DB_TreeItem*>& items);
    // A drop of stored routes: one route project each, existing names on request.
    bool DropStoredRoutes(const std::vector<const CRoute*>& routes);

    // The route parameters a new route starts with: the user's settings, the
    // reference mode 0 when the instrument takes no reference values.
    void DefaultRouteParams(int& expireMode, int& referenceMode) const;

private:
    std::vector<CInstrumentProject*>* Projects() const;
    bool AskRouteParams(int& expireMode, int& referenceMode);
    void AppendRoute(CInstrumentProject* route);

    CInstrument* m_instrument;
    IInstrumentView* m_view;
    IInstrumentPrompts* m_prompts;
    bool m_storeNeedsInstrument;
};
