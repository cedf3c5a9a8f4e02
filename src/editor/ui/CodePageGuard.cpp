#include "CodePageGuard.h"

#include "common/Cp1252.h"
#include "common/ui/SingleByteText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QValidator>

#include <memory>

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

// Warns when the text gains a character the project file cannot hold.
template <typename Box, typename TextOf> void watchLoss(Box* box, TextOf textOf) {
    auto known = std::make_shared<QString>(cp1252::unencodable(textOf(box)));
    QObject::connect(box, &Box::textChanged, box, [box, textOf, known] {
        const QString lost = cp1252::unencodable(textOf(box));
        QString fresh;
        for (const QChar c : lost) {
            if (!known->contains(c))
                fresh += c;
        }
        *known = lost;
        if (!fresh.isEmpty())
            showTip(box, QStringLiteral("The project file cannot hold %1: it will keep \"?\" "
                                        "in its place. Posting sends the character itself.")
                             .arg(namedCharacters(lost)));
    });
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
    watchLoss(box, [](QLineEdit* b) { return b->text(); });
}

void warnUnencodable(QPlainTextEdit* box) {
    watchLoss(box, [](QPlainTextEdit* b) { return b->toPlainText(); });
}
