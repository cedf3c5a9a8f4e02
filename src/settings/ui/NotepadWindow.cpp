#include "NotepadWindow.h"

#include "common/ui/Ask.h"

#include "common/ui/WindowFrame.h"
#include "settings/NotepadFile.h"
#include "settings/ui/RichTextConvert.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

NotepadWindow::NotepadWindow(const QString& dataDirectory, QWidget* parent)
    : SecondaryWindow(parent)
    , m_path(dataDirectory + NotepadFileName) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(tr("Note Pad"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(makeTools());
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("RichTextBox1"));
    m_editor->setAccessibleName(tr("Notes"));
    // Pasted text comes in plain: the file keeps only the formatting offered here.
    m_editor->setAcceptRichText(false);
    m_editor->setTabChangesFocus(false);
    m_editor->setMinimumSize(160, 80);
    layout->addWidget(m_editor, 1);

    auto* bottom = new QHBoxLayout;
    auto* label = new QLabel(tr(" Use this as a quick source for important notes."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPushButton* exitButton = namedButton(tr("E&xit"), QStringLiteral("Command1"), this);
    bottom->addWidget(label, 1);
    bottom->addWidget(exitButton);
    layout->addLayout(bottom);

    connectFormatting();
    connect(exitButton, &QPushButton::clicked, this, &NotepadWindow::exit);
    finishLayout(exitButton, naturalSizeWith(*this, *m_editor, QSize(560, 340)));

    showRichDocument(*m_editor->document(), loadNotepad(m_path));
    m_editor->moveCursor(QTextCursor::Start);
    showFormat(m_editor->currentCharFormat());
    m_editor->setFocus();
}

QHBoxLayout* NotepadWindow::makeTools() {
    auto* tools = new QHBoxLayout;
    m_bold = formatAction(QStringLiteral("BoldButton"), tr("Bold"), QKeySequence::Bold);
    m_italic = formatAction(QStringLiteral("ItalicButton"), tr("Italic"), QKeySequence::Italic);
    m_underline =
        formatAction(QStringLiteral("UnderlineButton"), tr("Underline"), QKeySequence::Underline);
    for (QAction* action : {m_bold, m_italic, m_underline}) {
        auto* toolButton = new QToolButton(this);
        toolButton->setObjectName(action->objectName());
        toolButton->setDefaultAction(action);
        toolButton->setFocusPolicy(Qt::TabFocus);
        tools->addWidget(toolButton);
    }
    auto* sizeLabel = new QLabel(tr("Font &size"), this);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("FontSize"));
    m_size->setRange(6, 72);
    // The size applies when the typing ends (Enter, leaving the box) or an arrow
    // steps it, so "72" is not taken for 7 and the focus stays in the box meanwhile.
    m_size->setKeyboardTracking(false);
    sizeLabel->setBuddy(m_size);
    tools->addSpacing(12);
    tools->addWidget(sizeLabel);
    tools->addWidget(m_size);
    tools->addStretch();
    return tools;
}

void NotepadWindow::connectFormatting() {
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        applyFormat(format);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        applyFormat(format);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        applyFormat(format);
    });
    connect(m_size, &QSpinBox::valueChanged, this, [this](int points) {
        QTextCharFormat format;
        format.setFontPointSize(points);
        m_editor->mergeCurrentCharFormat(format);
    });
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &NotepadWindow::showFormat);
}

QAction* NotepadWindow::formatAction(const QString& name, const QString& text,
                                     const QKeySequence& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    addAction(action);
    return action;
}

void NotepadWindow::applyFormat(const QTextCharFormat& format) {
    m_editor->mergeCurrentCharFormat(format);
    m_editor->setFocus();
}

void NotepadWindow::showFormat(const QTextCharFormat& format) {
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    const qreal points = format.fontPointSize() > 0
                             ? format.fontPointSize()
                             : m_editor->document()->defaultFont().pointSizeF();
    const QSignalBlocker blocker(m_size);
    m_size->setValue(qRound(points));
}

void NotepadWindow::exit() {
    const SafeWriteResult saved = saveNotepad(m_path, toRichDocument(*m_editor->document()));
    if (!saved.ok) {
        tell(this, QMessageBox::Warning, windowTitle(),
             tr("The notes could not be saved to \"%1\".\n\n%2")
                 .arg(QDir::toNativeSeparators(m_path), saved.error));
        return;
    }
    accept();
}
