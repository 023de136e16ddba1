#pragma once
// The main window. Its controls keep their design names; the handlers read
// the controls, call the engine and write the results back.
#include "app/controls.h"
#include "app/gauge.h"
#include "app/presets.h"
#include "app/previewmodel.h"
#include "app/statusbar.h"
#include "batch/plan/capturetimes.h"
#include "batch/plan/makeplan.h"
#include "batch/rules/modifications.h"
#include "batch/run/journal/store.h"
#include "batch/run/reporter.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/random.h"
#include "selection/filelist.h"
#include "selection/selectionlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>
#include <stop_token>

namespace nw {

// A plan made for the preview column, with what it was made from.
struct ComputedPlan {
    BatchPlan plan;
    PlanRequest request;  // as it was before the plan drew from its generator
    bool resolveChains = false;
    RandomPreview random;
    // The generator after the plan's draws: where the program's generator
    // stands once the plan has run.
    Random randomAfter;
    // The folders of the entries, to be watched for changes (a few at most).
    QStringList folders;
};

struct Services {
    FileSystem* fs = nullptr;
    const Clock* clock = nullptr;
    QLocale locale = QLocale::system();
    // Batch previews are computed on a worker thread; only for a file
    // system that may be read from another thread than the window's.
    bool previewOffThread = false;
    // Where batches are journaled for undo; none: no journal, no undo.
    const JournalStore* journal = nullptr;
    // Where the options are remembered across starts; none: not remembered.
    QSettings* settings = nullptr;
    // Where presets are kept; none: the preset commands are off.
    const PresetStore* presets = nullptr;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(Services services, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls are private: code outside the window finds them by their
    // object names, which are their names here. What follows is what the
    // program's start, the state dump and the tests drive or read.

    // Working state.
    QString CurrentDirectory() const;
    void SplitWorkingPath();
    QString pfad;
    QString dateiname;

    void ApplicationActivate();
    void goClick();
    QString NodePath(const QModelIndex& node) const;
    // Chooses a directory (a drive-letter path) as if the user had chosen
    // it in the tree: the tree opens down to it and it becomes current.
    void chooseDirectory(const QString& path);
    // At start: a batch the program never finished is offered for undo.
    void offerUnfinishedUndo();
    qint64 FoundFileCount = 0;
    // A batch, undo or redo is at work off the window's thread.
    bool working() const { return working_; }

    SelectionList& selection() { return *selection_; }
    PreviewModel& preview() { return *preview_; }
    // Computes the preview column for the present settings at once (the
    // window does so about 150 ms after the last change) and waits for it.
    void updatePreview();
    // The folders watched for changes that call for a new plan.
    QStringList watchedFolders() const;
    FileList& fileList() { return *fileList_; }
    Random& random() { return random_; }
    // The last directory listing, as it went to the clipboard.
    QString Memo1;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString WorkName;

    // Event operations.
    void FormCreate();
    void FormResize();
    void beendenClick();
    // Return false when stopped by a value that does not convert.
    bool RenameNumeric();
    bool RenameAlphabetic();
    bool ApplyNameModification();
    bool ApplyFixedDate();
    bool ApplyRandomDates();
    void radiobutton2Click();
    void RadioButton3Click();
    void DateTimePicker1Change();
    void DateTimePicker2Exit();
    void DateTimePicker3Exit();
    // A picker's whole value: its date and its own fixed time of day.
    QDateTime pickerValue(const QDateEdit* picker) const;
    void alphnumChange();
    void CheckBox1Click();
    void modifikationChange();
    // Shows the first selected name and the name the sequential renaming
    // would give it with the current settings.
    void updateExample();
    void DateiundVerzeichnisstrukturinZwischenablagekopieren1Click();
    void Datei1Click();
    void Action1Execute();
    void FillDriveTree();
    void TreeView1Expanding(const QModelIndex& node);
    void TreeView1Change(const QModelIndex& node);
    void FileListBox1Click();
    void FileListBox1Change();
    void FilterComboBox1Change();
    void allemarkierenClick();
    void SpinEdit1Change();
    void verzeichnisseanzeigenClick();
    void verstecktedateienanzeigenClick();
    void AlleUnterverzeichnissemarkieren1Click();
    void AlleDateieninallenUnterverzeichnissenmarkieren1Click();
    // Takes back the latest batch not yet taken back.
    void LetzteAktionrueckgaengigmachen1Click();
    void RueckgaengiggemachteAktionwiederholen1Click();
    void Umbenennungskettenaufloesen1Click();
    bool resolveChains() const;

    // "Begleitdateien mitnehmen": renamed files take their sidecar files along.
    void Begleitdateienmitnehmen1Click();
    bool takeSidecars() const;

    // "Gleiche neue Namen nummerieren": a taken new name gets " (2)", " (3)", ….
    void setupNumberDuplicates();
    void GleicheneueNamennummerieren1Click();
    bool numberDuplicates() const;

    // Controls.
    QWidget* client = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QTreeView* TreeView1 = nullptr;
    FileListView* FileListBox1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    FlatListView* ListBox1 = nullptr;
    Gauge* Gauge1 = nullptr;
    StatusBar* sbar = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QToolButton* allemarkieren = nullptr;
    QLabel* Label5 = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    QTabWidget* Register2 = nullptr;
    QWidget* naenderung = nullptr;
    QWidget* daenderung = nullptr;
    QWidget* modifikationen = nullptr;
    QComboBox* alphnum = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* beispiel = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* zusatz = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* erweiterung = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* namealt = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* nameneu = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* Label8 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QComboBox* modifikation = nullptr;
    QLabel* modlabel1 = nullptr;
    QLineEdit* modausdr1 = nullptr;
    QLabel* modlabel2 = nullptr;
    QLineEdit* modausdr2 = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* Einstellunge1 = nullptr;
    QAction* verstecktedateienanzeigen = nullptr;
    QAction* verzeichnisseanzeigen = nullptr;
    QMenu* Extras1 = nullptr;
    QAction* AlleUnterverzeichnissemarkieren1 = nullptr;
    QAction* AlleDateieninallenUnterverzeichnissenmarkieren1 = nullptr;
    QAction* DateiundVerzeichnisstrukturinZwischenablagekopieren1 = nullptr;
    QAction* Datei1 = nullptr;
    QAction* Action1 = nullptr;
    QAction* Umbenennungskettenaufloesen1 = nullptr;
    QAction* Begleitdateienmitnehmen1 = nullptr;
    QAction* GleicheneueNamennummerieren1 = nullptr;
    QAction* LetzteAktionrueckgaengigmachen1 = nullptr;
    QAction* RueckgaengiggemachteAktionwiederholen1 = nullptr;

    class Reporter;
    void buildControls();
    // A change of the current directory to the one this frame caption names.
    void changeDirectory(const QString& caption);
    void buildMenu();
    // Gives every control its name in the window as object name, once all
    // of them (the undo actions too) exist.
    void nameControls();
    void copyListing(bool withExtensions);
    void layoutControls();
    // Gives the example lines colours that read on the present scheme.
    void colourExampleLines();
    QStringList selectionEntries() const;
    // An error box; its caption is the program's title unless one is given.
    void showErrorBox(const QString& text, const QString& caption = QString());
    // Ends a batch that returned: empties the selection and resets the counters.
    void finalReset();
    bool finishBatch(const BatchResult& result);
    ModificationSettings modificationSettings() const;
    // Re-reads the file list; tells the user when its directory cannot be read.
    void rereadFileList();
    // The per-field rule for one typed character; false drops it.
    bool keepTypedCharacter(QObject* field, char32_t c) const;
    void guardPicker(QDateEdit* picker);
    // The directory selections name their paths from.
    QString selectionDirectory() const;
    // Selects these file-list rows without raising the user's click.
    void selectFileListRows(const std::vector<int>& rows);
    // The selection becomes the entries of these file list rows.
    void assignFileListRows(std::vector<int> rows);
    std::vector<int> selectedFileListRows() const;
    void setSpinnerQuietly(int value);
    // Runs long work on another thread while the window keeps handling its
    // events; input and closing wait until the work is done.
    void runAnswering(const std::function<void()>& job);
    // The preview column: what the plan of the present tab and settings
    // would do to every selected entry.
    void setupPreview();
    void setupUndo();
    void updateUndoAction();
    // Runs a batch plan: journaled where a journal is kept, chains resolved
    // as the option says. False when it stopped (the message is shown).
    bool runPlan(const BatchPlan& plan, BatchReporter& reporter);
    // Runs work off the window's thread, input held back, window's reporter
    // fed from work's; returns when it is done.
    void runOffThread(BatchReporter& window, const std::function<void(BatchReporter&)>& work);
    // The plan of this kind for the present settings, as the column shows
    // it: a plan still on its way is waited for, the window painting.
    std::shared_ptr<const BatchPlan> planForRun(BatchKind kind);
    // Everything a plan of this kind needs, read from the controls.
    PlanRequest planRequest(BatchKind kind) const;
    // The kind of plan the present tab and settings give (none: no plan),
    // and what the column shows for a random one.
    std::optional<BatchKind> previewKind(RandomPreview& random) const;
    // Waits for the plan of the present settings.
    void settlePreview();
    void showPlan(quint64 generation, ComputedPlan computed);
    // A new plan now: the window came back, or a watched folder changed.
    void replanNow();
    void watchFolders(const QStringList& folders);
    void markPending();
    void schedulePreview();
    // A batch or an undo reads and changes the disk: no preview meanwhile.
    void pausePreview();
    void setFoldersUnwatched(bool unwatched);
    // Whether the watcher's changes go on without the window waiting.
    bool watchesWithoutWaiting() const;
    void resumePreview();
    bool previewPaused_ = false;
    bool working_ = false;
    void startPreview();
    QStandardItemModel* treeModel_ = nullptr;
    PreviewModel* preview_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    QFutureWatcher<ComputedPlan>* previewWatcher_ = nullptr;
    std::stop_source previewStop_;
    quint64 previewGeneration_ = 0;
    // The plan the column shows and what it was made from.
    struct ShownPlan {
        std::shared_ptr<const BatchPlan> plan;
        PlanRequest request;
        bool resolveChains = false;
        Random randomAfter;
    } shown_;
    QFileSystemWatcher* folderWatcher_ = nullptr;
    QTimer* folderTimer_ = nullptr;  // gathers a burst of changes into one new plan
    bool settling_ = false;
    bool programSelecting_ = false;

    // The order "Reihenfolge" and the capture times it may sort by.
    void setupOrder();
    void passOrder(PlanRequest& request) const;
    void followOrderInExample();
    QLabel* Label20 = nullptr;
    QComboBox* reihenfolge = nullptr;
    std::shared_ptr<nw::CaptureTimes> captureTimes_;

    Services services_;
    SelectionList* selection_ = nullptr;
    FileList* fileList_ = nullptr;
    // The file list as work off the thread read it after its changes.
    std::optional<FileList::Listing> listed_;
    Random random_;
    bool rereading_ = false;
    int answering_ = 0;  // runAnswering calls under way

    // Capture dates: the option "Aufnahmedatum übernehmen" of the dates tab
    // (the modification "Aufnahmedatum einfügen" needs no control of its own).
  public:
    // Where plans learn the capture times: the files' own metadata, read
    // through one cache, unless another source is handed here (tests).
    void setCaptureTimes(std::shared_ptr<CaptureTimes> times) { captureTimes_ = std::move(times); }

  private:
    QRadioButton* RadioButton4 = nullptr;
    void RadioButton4Click();
    bool ApplyCaptureDates();
    // "Gilt für:" on tab "Modifikationen" (tform1_namepart.cpp), and the
    // refusal of a regular expression that does not compile.
    void buildNamePartChoice();
    bool refuseRegexPattern();
    QLabel* giltfuerlabel = nullptr;
    QComboBox* giltfuer = nullptr;

    // Presets ("Vorlagen", tform1_presets.cpp): the last items of Extras.
  public:
    // The present settings a batch reads, and the window set from them.
    Preset currentPreset() const;
    void applyPreset(const Preset& preset);
    // Sets the window from the named preset; a refused one is shown in a
    // box and changes nothing.
    void loadPreset(const QString& name);

  private:
    void setupPresets();
    void fillPresetMenu();
    void AlsVorlagespeichern1Click();
    void Vorlagenverwalten1Click();
    QAction* AlsVorlagespeichern1 = nullptr;
    QMenu* Vorlageladen1 = nullptr;
    QAction* Vorlagenverwalten1 = nullptr;
};

}  // namespace nw
