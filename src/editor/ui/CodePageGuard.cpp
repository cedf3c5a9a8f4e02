#include "CodePageGuard.h"

#include "common/Cp1252.h"
#include "common/ui/SingleByteText.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

void showTip(QWidget* box, const QString& text) {
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box);
}

// Takes no text with a character outside the code page, and remembers which
// characters it refused last.
class SingleByteValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        m_refused = cp1252::unencodable(input);
        return m_refused.isEmpty() ? Acceptable : Invalid;
    }
    QString refused() const { return m_refused; }

private:
    mutable QString m_refused;
};

// The characters of lost not yet in known, which holds them too afterwards.
QString addedOnly(const QString& lost, QString& known) {
    QString fresh;
    for (const QChar c : lost) {
        if (!known.contains(c))
            fresh += c;
    }
    known += fresh;
    return fresh;
}

// Names the characters lost in a tip under the box when some of them are new.
void warnOfLoss(QWidget* box, const QString& fresh, const QString& lost) {
    if (!fresh.isEmpty())
        showTip(box, QCoreApplication::translate(
                         "CodePageGuard", "The project file cannot hold %1: it will keep \"?\" "
                                          "in its place. Posting sends the character itself.")
                         .arg(namedCharacters(lost)));
}

} // namespace

void refuseUnencodable(QLineEdit* box) {
    auto* validator = new SingleByteValidator(box);
    box->setValidator(validator);
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, validator] {
        if (!validator->refused().isEmpty())
            showTip(box, UnencodableText(validator->refused()));
    });
}

void warnUnencodable(QLineEdit* box) {
    auto known = std::make_shared<QString>(cp1252::unencodable(box->text()));
    QObject::connect(box, &QLineEdit::textChanged, box, [box, known](const QString& text) {
        const QString lost = cp1252::unencodable(text);
        QString before = std::exchange(*known, lost); // deleted and typed again is news again
        warnOfLoss(box, addedOnly(lost, before), lost);
    });
}

void warnUnencodable(QPlainTextEdit* box) {
    // A body can be megabytes long: only what each change adds is looked at, and a
    // character is named once for this document.
    QTextDocument* document = box->document();
    auto known = std::make_shared<QString>();
    QObject::connect(document, &QTextDocument::contentsChange, box,
                     [box, document, known](int position, int, int added) {
                         if (added <= 0 || box->document() != document)
                             return;
                         QTextCursor range(document);
                         const int end = std::min(position + added, document->characterCount() - 1);
                         range.setPosition(std::min(position, end));
                         range.setPosition(end, QTextCursor::KeepAnchor);
                         QString text = range.selectedText();
                         text.replace(QChar::ParagraphSeparator, u'\n');
                         const QString lost = cp1252::unencodable(text);
                         warnOfLoss(box, addedOnly(lost, *known), lost);
                     });
}
