// The designer's main window: the whole editing state and every behaviour of the main window.
// One class, implemented in several files by concern:
//   BXFrame.cpp          shell, settings file, title, toolbar state, menus, About, close,
//                        keyboard, the start-up timer that places the remembered sashes
//   BXFrameTarget.cpp    target choice, target file and palettes
//   BXFrameFile.cpp      New, Open, Save, Save as, the question about unsaved changes
//   BXFrameExport.cpp    Build & Export (compiler, folder, transfer tool) and Properties
//   BXFrameDraw.cpp      block pictures, focus outline, painting the worksheet
//   BXFrameGeometry.cpp  value boxes under the pointer, the worksheet's scrollable size
//   BXFrameDrag.cpp      palette drag, where the insertion mark goes, drops
//   BXFrameMouse.cpp     worksheet mouse: focus, editors, moving and copying blocks, panning
//   BXFrameUndo.cpp      focus (SetBlockFocus), emptying the worksheet (ClearWorksheet), undo and
//                        redo, the worksheet rebuilt from a project text
//   BXFrameGrid.cpp      property grid and parameter defaults
//   BXFrameChecks.cpp    parameter checks
// What needs no window lives in dev/core, and these methods call it: ProjectText (project text),
// Mask (parameter masks), WorksheetLayout (sizes, places, extents), ParamChecks (check rules),
// CompilerMessages (compiler messages to blocks), DropPlace (drop areas, where a drop goes or its
// tip), UndoSnapshots (the undo history), TargetFile, FileExistsCache.
// The state is private. It changes through the handlers and the methods that say what they do:
// the focus only through SetBlockFocus, the blocks as a whole through ClearWorksheet and
// UnSerializeAll. What the tests check of it they read through the const accessors (Get...).
// The state is grouped by concern where it keeps rules of its own: Drag (BlockDrag, BlockDrag.h:
// a drag until it lands or has flown back, its image, insertion mark, flight back with its own
// timer, tips, and where a moved subtree is thrown away), Press (worksheet mouse presses,
// panning), History (the undo history), Art (the pictures, fonts and cache the worksheet is drawn
// with).
#pragma once

#include "BlockDrag.h"
#include "BlockPictures.h"
#include "Blocks.h"
#include "FileExistsCache.h"
#include "ParamBounds.h"
#include "UndoSnapshots.h"
#include "bx_gui.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class cfgKit;
struct DropPlace;
struct TargetList;
class wxDC;
class wxMemoryDC;
class wxMenu;

// The worksheet's mouse presses: where the left button last went down and whether it is still
// held (a block drag starts only from such a press), and a middle-button pan.
struct PressState {
    bool Panning() const { return ScrollDragStart.x >= 0 && ScrollDragStart.y >= 0; }

    wxPoint ptMouseDown{0, 0}; // worksheet position of the last left press
    bool leftPressHeld = false;
    wxPoint ScrollDragStart{-1, -1}; // window position where a pan began
    wxPoint ScrollDragView{-1, -1};  // view start (scroll units) when it began
};

// What the worksheet's pictures are composed and painted with besides the kinds' own pictures:
// the feet of event and flow blocks and the warning triangle (decoded once, owned), the fonts of
// captions and values, and the cache of composed parts and measured texts.
struct WorksheetArt {
    WorksheetArt();
    ~WorksheetArt();
    WorksheetArt(const WorksheetArt&) = delete;
    WorksheetArt& operator=(const WorksheetArt&) = delete;

    BlockPictureSources Sources() { return {&PictureCache, &FontSmall}; }

    wxBitmap* EventTail = nullptr;  // foot of an event block with children
    wxBitmap* FlowTail = nullptr;   // foot of a flow block, odd nesting level
    wxBitmap* FlowTail2 = nullptr;  // foot of a flow block, even nesting level
    wxBitmap* ErrorMark = nullptr;  // warning triangle
    wxFont FontSmall;               // palette keys, parameter captions
    wxFont FontLarge;               // block captions, kind widths
    BlockPictureCache PictureCache; // composed block pictures and measured texts, for reuse
};

class BXFrame : public AppFrame
{
public:
    explicit BXFrame(wxWindow* parent);
    ~BXFrame() override;

    // --- Shell ---
    // The start-up's last duty, placing the remembered sashes, is done.
    bool StartUpDone() const { return StartupTicks == 0 && !Timer.IsRunning(); }
    // The sashes the start-up places: from the settings, or half the window.
    long GetSashFrame() const { return SashFrame; }
    long GetSashPanel() const { return SashPanel; }
    // The drop-down menus of the Save and Help tools.
    const wxMenu* GetSaveMenu() const { return SaveMenu; }
    const wxMenu* GetHelpMenu() const { return HelpMenu; }
    // The enabled state last given to the tools: Save bit 0, Undo bit 1, Redo bit 2.
    int GetToolbarState() const { return ToolbarState; }
    // The worksheet's mouse presses and middle-button pan.
    const PressState& GetPress() const { return Press; }

    // --- Target file and palettes ---
    // The kinds of the target, newest first.
    const ToolInfo& GetToolList() const { return ToolList; }
    const SystemNames& GetSystemFuncs() const { return SystemFuncs; }
    const ParamBounds& GetSharedParams() const { return SharedParams; }
    // The target scripts are built for (also the title's and the script marker's).
    const wxString& GetTargetName() const { return TargetName; }
    const wxString& GetTargetProblem() const { return TargetProblem; }
    const wxString& GetTransferTool() const { return TransferTool; }
    const wxString& GetPropertiesTool() const { return PropertiesTool; }
    const wxString& GetBootSetting() const { return BootSetting; }
    // Reads a target definition file: its tools, its system functions, its kinds into the
    // palettes (ToolAdd) and its shared parameters.
    void ReadTarget(cfgKit& target);
    // Reads the kind `key` of a category from the target file (its palette entry's value and its
    // own section), with its pictures, and adds it (AddKind).
    bool ToolAdd(wxScrolledWindow* page, const wxString& key, const wxString& value,
                 const wxString& category, cfgKit& file);
    // Takes a kind into the tool list, in front, and shows its palette entry on `page` (when
    // given and the kind has a palette picture). The window owns the kind from now on.
    void AddKind(ToolInfo* tool, wxScrolledWindow* page);
    // Tells the user, after the window has come up, why there is no usable target (nothing when
    // there is one).
    void TellTargetProblem();

    // --- File commands ---
    // The path of the script file; empty for a new script.
    const wxString& GetActiveScript() const { return ActiveScript; }
    // The recent folders of media files, scripts and exports.
    const wxString& GetMediaPath() const { return MediaPath; }
    const wxString& GetSavePath() const { return SavePath; }
    const wxString& GetExportPath() const { return ExportPath; }
    // Reads the script file at path into the worksheet (Open after its dialog).
    void OpenScript(const wxString& path);
    // Makes a project text as a script file holds it the worksheet: blocks, audio files and
    // playlist option (and the target of a first target line), with the history starting from it
    // and nothing changed yet, as Open leaves a script it read.
    void OpenProject(const wxString& text);
    // Saves the worksheet to ActiveScript, and the history counts it saved there; a failure is
    // reported (path and reason) and gives false.
    bool WriteScript();

    // --- Block images and worksheet geometry ---
    // The worksheet's top-level blocks, each the event block of a script.
    const Block& GetBlockRoot() const { return BlockRoot; }
    // The pictures, fonts and cache the worksheet is drawn with.
    const WorksheetArt& GetArt() const { return Art; }
    bool ResizeBitmap(Block* block, const wxSize& size);
    void UpdateBitmapParams(Block* block);
    void UpdateBitmapTree(Block* block);
    void UpdateFocusMark();
    // The outline drawn around the focused block; none while no block has the focus.
    const wxBitmap* GetBlockFocusMark() const { return BlockFocusMark; }
    void CalcBlockSize(Block* block, wxSize& size, bool nested);
    void FormatBlock(Block* block, bool fromRoot);
    int BlockParamIndex(Block* block, const wxPoint& point, wxRect* rect);
    void LayoutWorksheet();
    void CalcWorksheetOutline();

    // --- Worksheet painting ---
    void DrawBlock(wxDC& dc, Block* block, const wxPoint& origin);
    // What the worksheet shows within `area` (unscrolled worksheet coordinates, which are the
    // device context's logical coordinates): its background when asked, blocks, insertion mark.
    void DrawWorksheetArea(wxDC& dc, const wxRect& area, bool background);
    wxPoint BlockAbsPos(const Block* block) const;
    void BlockBlit(wxMemoryDC& dc, const wxPoint& point, Block* block);
    Block* FindBlockWarning(Block* root, const wxPoint& point, const wxPoint& origin);

    // --- Palette drag and drop ---
    // The drag under way, if any: its image, insertion mark, flight back and tips.
    const BlockDrag& GetDrag() const { return Drag; }
    // Forgets any drag at once (a new or opened script).
    void ResetDragDrop();

    // --- Focus, undo and redo ---
    // Moves the focus to `block` (none: no block has it), the only way the focus changes; with
    // `snapshot`, the worksheet as it stands is recorded first. False when the block had it.
    bool SetBlockFocus(Block* block, bool snapshot);
    // The block whose parameters the grid shows; none when no block has the focus.
    const Block* GetFocusBlock() const { return FocusBlock; }
    // Empties the worksheet: the focus leaves (SetBlockFocus) and every block goes.
    void ClearWorksheet();
    // The worksheet snapshots, the undo position and the saved position.
    const UndoHistory& GetHistory() const { return History; }
    // The project's audio files and its "Create playlist" option.
    const wxArrayString& GetPlaylistFiles() const { return PlaylistFiles; }
    bool GetPlaylistOption() const { return PlaylistOption; }
    // Records the worksheet as it stands in the undo history; true when it was a change.
    bool RecordChange();
    // One step back in the history; false when there was none to take.
    bool UndoStep();
    // Rebuilds the worksheet as the history's current entry holds it (a refused move).
    void RevertToCurrent();
    wxString SerializeAll(bool playlist);
    void UnSerializeAll(const wxString& text, bool playlist);

    // --- Property grid and parameter defaults ---
    void RefreshParameters();
    void SetDefaultParameters(Block* block);

    // --- Parameter checks ---
    int CheckAllBlocks();
    int CheckBlockParameters(Block* head);

    // --- Build and export ---
    Block* FindBlockLine(const Block* head, int line);
    // Gives the blocks the texts of the compiler's message lines; the number of lines that matched.
    int MarkCompilerMessages(const wxArrayString& lines);

    // --- Keyboard ---
    // Gives the keyboard to `had` when it is a control of this window that can still take it,
    // else to the worksheet: after a dialog, a message or a run of an outside program the command
    // keys must reach this window again.
    void RestoreKeyboard(wxWindow* had);

protected:
    // --- Handlers of the layout, all overridden ---
    void OnCloseApp(wxCloseEvent& event) override;
    void OnFrameMouseEvent(wxMouseEvent& event) override;
    void OnNew(wxCommandEvent& event) override;
    void OnOpen(wxCommandEvent& event) override;
    void OnSaveMenu(wxAuiToolBarEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnToolbarUI(wxUpdateUIEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    void OnUndo(wxCommandEvent& event) override;
    void OnRedo(wxCommandEvent& event) override;
    void OnProperties(wxCommandEvent& event) override;
    void OnHelpMenu(wxAuiToolBarEvent& event) override;
    void OnHelp(wxCommandEvent& event) override;
    void OnInfoText(wxCommandEvent& event) override;
    void OnPropertyChanged(wxPropertyGridEvent& event) override;
    void OnPanelMouseEvent(wxMouseEvent& event) override;
    void OnPanelScrollDragStart(wxMouseEvent& event) override;
    void OnPanelScrollDragEnd(wxMouseEvent& event) override;
    void OnPaint(wxPaintEvent& event) override;
    void OnSize(wxSizeEvent& event) override;
    // --- Handlers of its own ---
    virtual void OnToolMouseEvent(wxMouseEvent& event);
    virtual void OnSaveAs(wxCommandEvent& event);
    // Closes the window, forced. Kept as the window's own handler, though bound to no event: the
    // designer has no Exit command and closes through the window's close button.
    virtual void OnExit(wxCommandEvent& event);
    virtual void OnAbout(wxCommandEvent& event);
    // Holds back the commands that must not run while a drag is under way.
    bool TryBefore(wxEvent& event) override;

    // The worksheet's pictures, decoded from the program's own; a window drawn with pictures of
    // its own (coded ones that tell where each pixel came from) replaces them.
    WorksheetArt Art;

private:
    // --- Shell ---
    void AdjustTitle();
    // Shows text in the status bar's first field; the empty text clears it.
    void SetStatus(const wxString& text);
    // The start-up duty of the window's timer: the remembered sashes placed on its second tick.
    void OnTimer(wxTimerEvent& event);
    // The Save tool's menu at its arrow, its Save entry offered as the tool is.
    void PopupSaveMenu();
    // Presses on the toolbar, before the toolbar's own handling.
    void OnToolbarLeftDown(wxMouseEvent& event);
    // Ctrl+Z and Ctrl+Y: the worksheet's Undo and Redo, unless the keyboard is in a field that
    // takes typed text (the notes, a grid row's editor), which keeps them.
    void OnUndoRedoKey(wxKeyEvent& event);
    void RestoreGeometry(cfgKit& settings);
    void OpenRememberedScript(cfgKit& settings, wxString* text);

    // --- Target file and palettes ---
    // The target of the settings; when it is not installed, the user is told and may choose
    // another (the first start's choice when none was set). Sets TargetProblem.
    void SettleTarget(cfgKit& settings);
    // The choice among the installed targets (a single one is taken without asking unless
    // `always`); the result, also an empty one, goes to the settings.
    void ChooseTarget(cfgKit& settings, const TargetList& targets, bool always);
    // Reads the file of the target TargetName from the target folder (ReadTarget).
    void ReadTargetFile();
    // Empties the tool list from the front, with each kind's pictures.
    void ToolDeleteAll();

    // --- File commands ---
    int CheckSave(bool always);
    wxString AskScriptSavePath();
    void SetActiveScript(const wxString& path);

    // --- Worksheet geometry and painting ---
    // Sets the worksheet's scrollable size so that scrolling reaches every script, moving nothing
    // (after the worksheet is rebuilt from text).
    void UpdateWorksheetVirtualSize();
    // The drag image's picture of a subtree held at `hotspot`: the part of the subtree's picture
    // that can show while it is carried, which begins at `origin` of the whole picture.
    wxBitmap SubtreeDragPicture(Block* block, const wxPoint& hotspot, wxPoint* origin);

    // --- Palette drag and drop, worksheet mouse ---
    // The block under a small rectangle (the pointer's), searched as a drop target is.
    Block* BlockUnder(const wxRect& rect);
    void OnDragCaptureLost(wxMouseCaptureLostEvent& event);
    // A drop: the place is chosen by the core's ChooseDropPlace, then the block is built and
    // linked in there, or the drop is refused.
    void DropDragged(const ToolInfo* tool, const wxRect& rect, bool visible,
                     const wxPoint& pointer);
    // The block a drop puts at pos: a new one of the kind, or the moved subtree rebuilt from its
    // text; null when that text no longer reads as one subtree.
    Block* BuildDropped(const ToolInfo* tool, const wxPoint& pos);
    // Links the dropped block in at its place, sizes what grew, and gives it the focus.
    void LinkDropped(Block* dropped, const DropPlace& place);
    void StartBlockDrag(Block* block, bool copy);
    void OpenParameterEditor(Block* block, int index, const wxRect& field);

    // --- Focus, undo and redo ---
    // The project as it stands (block records, audio files, playlist option), encoded for the
    // undo history.
    std::string WorksheetSnapshot() const;
    // Rebuilds the worksheet from an entry of the undo history.
    void RestoreSnapshot(const std::string& snapshot);

    // --- Property grid ---
    // Commits text typed into a grid row and not yet confirmed, as if it had been confirmed.
    void CommitGridEdit();
    // Writes the rows into the focused block, or, when the block is being left, only remembers
    // its shared values. `edited` is the row the user changed: its shared value, and those of the
    // rows tied to it when it is a selector, go to the blocks that share them.
    void SaveParameters(bool validate, bool leaving, const wxPGProperty* edited = nullptr);
    // Remembers the value of a block's parameter `index` for its selector value when the
    // parameter is shared; with `spread`, also sets it in every block that shares it and redraws
    // those.
    void ShareValue(Block* block, int index, bool spread);

    // --- Build and export ---
    void ExportToFolder(const wxString& program);
    void RunTransfer(const wxString& program);

    // --- State; initial values here or in the constructor ---
    ToolInfo ToolList;        // kinds of the target, newest first
    SystemNames SystemFuncs;  // the target's system functions, read with its kinds
    Block BlockRoot;          // the worksheet's top-level blocks
    ParamBounds SharedParams; // the target's shared parameters
    wxMenu* SaveMenu = nullptr;
    wxMenu* HelpMenu = nullptr;
    wxTimer Timer;                      // start-up sash restore (id 1000)
    int StartupTicks = 0;               // timer ticks left until the sashes are restored
    long SashFrame = 0;                 // sash of m_splitterFrame to restore
    long SashPanel = 0;                 // sash of m_splitterPanel to restore
    PressState Press;                   // worksheet mouse presses and middle-button panning
    Block* FocusBlock = nullptr;        // written only by SetBlockFocus
    wxBitmap* BlockFocusMark = nullptr; // outline of the focused block, owned
    int ToolbarState = -1; // last applied enabled state: Save bit 0, Undo bit 1, Redo bit 2
    UndoHistory History;   // worksheet snapshots, undo position, saved position
    wxArrayString PlaylistFiles;
    bool PlaylistOption = true;
    wxString TargetName; // compiler option, title, script marker
    // Why there is no usable target (which one is missing, where targets were looked for); empty
    // when the palettes' target was read from its file. Build & Export refuses while it is set.
    wxString TargetProblem;
    wxString TransferTool;
    wxString PropertiesTool;
    wxString BootSetting;  // [Settings] Boot of the target file: kept as read, used nowhere
    wxString ActiveScript; // path of the script file; empty for a new script
    wxString MediaPath;
    wxString SavePath;
    wxString ExportPath;
    // A path chosen in the save dialog and not yet written to, with the script's path and the save
    // folder from before it, which a failed write gives back.
    struct ChosenPath {
        bool pending = false;
        wxString script;
        wxString savePath;
    } Chosen;
    FileExistsCache ExistingFiles; // folder listings behind the checks of file values
    BlockDrag Drag; // a block being dragged or flying back, the insertion mark, the tips
};

// Keeps the keyboard in the main window across a modal dialog, a message box or a synchronous run
// of an outside program: the toolkit takes the keyboard from a window it disables and does not
// give it back, so the control that had it gets it back (or the worksheet) when this ends.
class KeyboardKeeper
{
public:
    explicit KeyboardKeeper(BXFrame* frame);
    ~KeyboardKeeper();
    KeyboardKeeper(const KeyboardKeeper&) = delete;
    KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

private:
    wxWeakRef<BXFrame> m_frame;
    wxWeakRef<wxWindow> m_had;
};
