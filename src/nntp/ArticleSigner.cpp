#include "ArticleSigner.h"

#include "nntp/ArticleFields.h"
#include "nntp/NntpArticle.h"
#include "nntp/PgpSignaturePacket.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <gpgme.h>

#include <clocale>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct ReleaseContext {
    void operator()(gpgme_ctx_t context) const { gpgme_release(context); }
};
struct ReleaseData {
    void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
struct ReleaseKey {
    void operator()(gpgme_key_t key) const { gpgme_key_unref(key); }
};
using Context = std::unique_ptr<gpgme_context, ReleaseContext>;
using Data = std::unique_ptr<gpgme_data, ReleaseData>;
using Key = std::unique_ptr<_gpgme_key, ReleaseKey>;
using Keys = std::vector<Key>;

// Signed before a run: a refusal shows that the agent or the passphrase is missing
// before anything is sent.
const QByteArray ProbeText = QByteArrayLiteral("tarnwell signing check\n");

QString text(const char* utf8) {
    return QString::fromUtf8(utf8 ? utf8 : "");
}

// GPGME must learn its version before anything else, once per process; it also makes
// a write to a gpg that died early fail instead of raising SIGPIPE.
bool gpgmeReady() {
    static const bool ready = gpgme_check_version(nullptr) != nullptr &&
                              gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP) == 0;
    return ready;
}

QString reasonOf(gpgme_error_t error) {
    switch (gpg_err_code(error)) {
    case GPG_ERR_NO_AGENT:
        return QStringLiteral("gpg-agent is not running and could not be started");
    case GPG_ERR_CANCELED:
    case GPG_ERR_FULLY_CANCELED:
        return QStringLiteral("the passphrase was not given");
    case GPG_ERR_NO_SECKEY:
        return QStringLiteral("its secret key is not in the GnuPG keyring");
    case GPG_ERR_BAD_PASSPHRASE:
        return QStringLiteral("the passphrase was wrong");
    case GPG_ERR_NO_PIN_ENTRY:
    case GPG_ERR_PIN_ENTRY:
    case GPG_ERR_NO_PASSPHRASE:
        return QStringLiteral("gpg-agent could not ask for the passphrase (%1)")
            .arg(text(gpgme_strerror(error)));
    default:
        return text(gpgme_strerror(error));
    }
}

Result<Context> newContext(const QString& gnupgHome) {
    if (!gpgmeReady())
        return Result<Context>::failure(
            QStringLiteral("Cannot sign: GnuPG (gpg) is not installed or too old"));
    gpgme_ctx_t raw = nullptr;
    if (const gpgme_error_t error = gpgme_new(&raw))
        return Result<Context>::failure(QStringLiteral("Cannot sign: ") + reasonOf(error));
    Context context(raw);
    gpgme_set_protocol(raw, GPGME_PROTOCOL_OpenPGP);
    if (!gnupgHome.isEmpty()) {
        const gpgme_error_t error = gpgme_ctx_set_engine_info(raw, GPGME_PROTOCOL_OpenPGP, nullptr,
                                                              gnupgHome.toLocal8Bit().constData());
        if (error)
            return Result<Context>::failure(QStringLiteral("Cannot sign: ") + reasonOf(error));
    }
    return Result<Context>::success(std::move(context));
}

// A subkey that would make the signature: able to sign, usable now, and (when the
// listing can tell) with its secret part here.
bool canSignNow(gpgme_key_t key, bool secretListed = true) {
    if (key->revoked || key->expired || key->disabled || key->invalid)
        return false;
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        if (sub->can_sign && (sub->secret || !secretListed) && !sub->revoked && !sub->expired &&
            !sub->disabled && !sub->invalid)
            return true;
    }
    return false;
}

QString whyNot(gpgme_key_t key) {
    if (key->revoked)
        return QStringLiteral("it is revoked");
    if (key->expired)
        return QStringLiteral("it has expired");
    if (key->disabled)
        return QStringLiteral("it is disabled");
    return QStringLiteral("it has no usable secret signing key");
}

SigningKey describe(gpgme_key_t key) {
    SigningKey k;
    k.fingerprint = text(key->fpr ? key->fpr : key->subkeys ? key->subkeys->fpr : nullptr);
    k.keyId = k.fingerprint.right(16);
    k.userId = key->uids ? text(key->uids->uid) : QString();
    return k;
}

// Every key that pattern matches (all of them for an empty pattern): secret keys, or
// public ones.
Result<Keys> listKeys(gpgme_ctx_t context, const QString& pattern, bool secret) {
    const QByteArray utf8 = pattern.toUtf8();
    gpgme_error_t error = gpgme_op_keylist_start(
        context, pattern.isEmpty() ? nullptr : utf8.constData(), secret ? 1 : 0);
    Keys keys;
    while (!error) {
        gpgme_key_t key = nullptr;
        error = gpgme_op_keylist_next(context, &key);
        if (!error)
            keys.emplace_back(key);
    }
    gpgme_op_keylist_end(context);
    if (gpg_err_code(error) != GPG_ERR_EOF)
        return Result<Keys>::failure(QStringLiteral("Cannot read the GnuPG keyring: ") +
                                     reasonOf(error));
    return Result<Keys>::success(std::move(keys));
}

Result<Key> findSigningKey(gpgme_ctx_t context, const QString& name) {
    if (name.trimmed().isEmpty())
        return Result<Key>::failure(QStringLiteral("Cannot sign: no key chosen"));
    Result<Keys> found = listKeys(context, name.trimmed(), true);
    if (!found)
        return Result<Key>::failure(found.error);
    // Without gpg-agent gpg lists no secret key at all. The public key then stands in,
    // and signing with it tells the real reason: no agent, or no secret key here.
    const bool publicOnly = found.value.empty();
    if (publicOnly) {
        found = listKeys(context, name.trimmed(), false);
        if (!found)
            return Result<Key>::failure(found.error);
    }
    Keys usable;
    QString unusable;
    for (Key& key : found.value) {
        if (canSignNow(key.get(), !publicOnly))
            usable.push_back(std::move(key));
        else if (unusable.isEmpty())
            unusable = QStringLiteral("Cannot sign with the key %1: %2")
                           .arg(describe(key.get()).keyId, whyNot(key.get()));
    }
    if (usable.size() == 1)
        return Result<Key>::success(std::move(usable.front()));
    if (usable.size() > 1)
        return Result<Key>::failure(
            QStringLiteral("\"%1\" names %2 secret keys: give the fingerprint of one")
                .arg(name)
                .arg(qsizetype(usable.size())));
    if (!unusable.isEmpty())
        return Result<Key>::failure(unusable);
    return Result<Key>::failure(
        QStringLiteral("No secret key \"%1\" in the GnuPG keyring").arg(name));
}

// A detached signature over the bytes, in binary: its radix-64 form is ours to make
// in the shape pgpverify reads, whatever armour the installed gpg writes.
Result<QByteArray> detachedSignature(gpgme_ctx_t context, gpgme_key_t key,
                                     const QByteArray& bytes) {
    const auto failed = [&key](const QString& reason) {
        return Result<QByteArray>::failure(
            QStringLiteral("Cannot sign with the key %1: %2").arg(describe(key).keyId, reason));
    };
    gpgme_signers_clear(context);
    if (const gpgme_error_t error = gpgme_signers_add(context, key))
        return failed(reasonOf(error));
    gpgme_set_armor(context, 0);
    gpgme_set_textmode(context, 0);

    gpgme_data_t rawIn = nullptr, rawOut = nullptr;
    if (const gpgme_error_t error =
            gpgme_data_new_from_mem(&rawIn, bytes.constData(), size_t(bytes.size()), 0))
        return failed(reasonOf(error));
    const Data in(rawIn);
    if (const gpgme_error_t error = gpgme_data_new(&rawOut))
        return failed(reasonOf(error));
    Data out(rawOut);

    // gpg's own status lines name the cause where GPGME only says "unusable secret
    // key" (no agent, for one).
    gpgme_error_t cause = 0;
    gpgme_set_ctx_flag(context, "full-status", "1");
    gpgme_set_status_cb(
        context,
        [](void* found, const char* keyword, const char* args) -> gpgme_error_t {
            const QByteArrayList words = QByteArray(args ? args : "").split(' ');
            if (qstrcmp(keyword, "FAILURE") == 0 && words.size() >= 2)
                *static_cast<gpgme_error_t*>(found) = gpgme_error_t(words.at(1).toUInt());
            return 0;
        },
        &cause);
    const gpgme_error_t error = gpgme_op_sign(context, in.get(), out.get(), GPGME_SIG_MODE_DETACH);
    gpgme_set_status_cb(context, nullptr, nullptr);
    if (error)
        return failed(reasonOf(cause ? cause : error));
    const gpgme_sign_result_t result = gpgme_op_sign_result(context);
    if (result && result->invalid_signers)
        return failed(reasonOf(cause ? cause : result->invalid_signers->reason));
    if (!result || !result->signatures)
        return failed(QStringLiteral("gpg made no signature"));

    size_t length = 0;
    char* const memory = gpgme_data_release_and_get_mem(out.release(), &length);
    const QByteArray signature(memory, qsizetype(length));
    gpgme_free(memory);
    return Result<QByteArray>::success(signature);
}

// The version word of the header: the gpg that made the signature.
QString engineVersion(gpgme_ctx_t context) {
    for (gpgme_engine_info_t info = gpgme_ctx_get_engine_info(context); info; info = info->next) {
        if (info->protocol == GPGME_PROTOCOL_OpenPGP && info->version)
            return QStringLiteral("GnuPG-") + text(info->version);
    }
    return QStringLiteral("GnuPG");
}

// What signing through gpg-agent needs to know of the key gpg would sign with.
struct AgentKey {
    QByteArray keygrip;     // hex, as the agent names its keys
    QByteArray fingerprint; // the 20 bytes of the subkey's v4 fingerprint
    PgpKeyAlgorithm algorithm = PgpKeyAlgorithm::Rsa;
    PgpHashAlgorithm hash = PgpHashAlgorithm::Sha256;
    QByteArray description; // for the pinentry, percent-plus escaped
};

bool usableSigningSubkey(gpgme_subkey_t sub) {
    return sub->can_sign && sub->secret && !sub->revoked && !sub->expired && !sub->disabled &&
           !sub->invalid && sub->keygrip && sub->fpr;
}

// The subkey gpg signs with: the newest usable signing subkey, else the primary key.
gpgme_subkey_t signingSubkey(gpgme_key_t key) {
    gpgme_subkey_t chosen = nullptr;
    for (gpgme_subkey_t sub = key->subkeys ? key->subkeys->next : nullptr; sub; sub = sub->next)
        if (usableSigningSubkey(sub) && (!chosen || sub->timestamp > chosen->timestamp))
            chosen = sub;
    if (!chosen && key->subkeys && usableSigningSubkey(key->subkeys))
        chosen = key->subkeys;
    return chosen;
}

// The algorithms of signatures made here: SHA-256, which every OpenPGP reader knows
// (gpg itself may take a longer hash from the key's preferences), and for ECDSA a
// hash as long as the curve's order, as gpg matches it.
std::optional<std::pair<PgpKeyAlgorithm, PgpHashAlgorithm>> algorithmsOf(gpgme_subkey_t sub) {
    const QByteArray curve = QByteArray(sub->curve ? sub->curve : "").toLower();
    switch (sub->pubkey_algo) {
    case GPGME_PK_RSA:
        return std::pair{PgpKeyAlgorithm::Rsa, PgpHashAlgorithm::Sha256};
    case GPGME_PK_RSA_S:
        return std::pair{PgpKeyAlgorithm::RsaSignOnly, PgpHashAlgorithm::Sha256};
    case GPGME_PK_EDDSA:
        if (curve == "ed25519")
            return std::pair{PgpKeyAlgorithm::EdDsa, PgpHashAlgorithm::Sha256};
        break;
    case GPGME_PK_ECDSA:
        if (curve == "nistp256" || curve == "brainpoolp256r1")
            return std::pair{PgpKeyAlgorithm::Ecdsa, PgpHashAlgorithm::Sha256};
        if (curve == "nistp384" || curve == "brainpoolp384r1")
            return std::pair{PgpKeyAlgorithm::Ecdsa, PgpHashAlgorithm::Sha384};
        if (curve == "nistp521" || curve == "brainpoolp512r1")
            return std::pair{PgpKeyAlgorithm::Ecdsa, PgpHashAlgorithm::Sha512};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The agent reads its texts percent-plus escaped.
QByteArray percentPlusEscaped(const QByteArray& utf8) {
    QByteArray out;
    for (const char c : utf8) {
        if (c == ' ')
            out += '+';
        else if (quint8(c) < 0x20 || c == '%' || c == '+' || c == '"' || c == 0x7f)
            out += '%' + QByteArray::number(quint8(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// An Assuan line holds at most 1000 bytes: the user id in the pinentry's text is cut
// well short of that.
constexpr qsizetype MaxShownUserId = 200;

// The key as the agent can sign with it, or nothing when its algorithm is one that
// only gpg's own signing handles.
std::optional<AgentKey> agentKeyOf(gpgme_key_t key) {
    const gpgme_subkey_t sub = signingSubkey(key);
    if (!sub)
        return std::nullopt;
    const auto algorithms = algorithmsOf(sub);
    const QByteArray fingerprint = QByteArray::fromHex(sub->fpr);
    if (!algorithms || fingerprint.size() != 20 || qstrlen(sub->keygrip) != 40)
        return std::nullopt;
    const SigningKey k = describe(key);
    return AgentKey{QByteArray(sub->keygrip), fingerprint, algorithms->first, algorithms->second,
                    percentPlusEscaped("Please enter the passphrase to unlock the OpenPGP "
                                       "secret key:\n\"" +
                                       k.userId.left(MaxShownUserId).toUtf8() + "\"\nID " +
                                       QByteArray(sub->fpr).right(16) + ", to sign articles.")};
}

// One request to the agent; the data it sends back, if any, goes to data.
gpgme_error_t transact(gpgme_ctx_t agent, const QByteArray& command, QByteArray* data = nullptr) {
    QByteArray ignored;
    gpgme_error_t result = 0;
    const gpgme_error_t error = gpgme_op_assuan_transact_ext(
        agent, command.constData(),
        [](void* sink, const void* bytes, size_t length) -> gpgme_error_t {
            if (bytes)
                static_cast<QByteArray*>(sink)->append(static_cast<const char*>(bytes),
                                                       qsizetype(length));
            return 0;
        },
        data ? data : &ignored, nullptr, nullptr, nullptr, nullptr, &result);
    return error ? error : result;
}

// What gpg passes to the agent so that a pinentry opens where the user is: GPGME's
// agent mode sends the display and terminal, these the rest of the session.
const char* const PinentryEnvironment[] = {
    "XAUTHORITY",   "XMODIFIERS",   "GTK_IM_MODULE",      "DBUS_SESSION_BUS_ADDRESS",
    "QT_IM_MODULE", "INSIDE_EMACS", "PINENTRY_USER_DATA", "WAYLAND_DISPLAY"};

// A connection to the gpg-agent of that GnuPG home, set up as gpg sets up its own.
Result<Context> connectToAgent(const QString& gnupgHome) {
    const auto failed = [](gpgme_error_t error) {
        return Result<Context>::failure(reasonOf(error));
    };
    gpgme_ctx_t raw = nullptr;
    if (const gpgme_error_t error = gpgme_new(&raw))
        return failed(error);
    const Context conf(raw);
    gpgme_set_protocol(raw, GPGME_PROTOCOL_GPGCONF);
    const QByteArray home = gnupgHome.toLocal8Bit();
    if (!gnupgHome.isEmpty())
        if (const gpgme_error_t error =
                gpgme_ctx_set_engine_info(raw, GPGME_PROTOCOL_GPGCONF, nullptr, home.constData()))
            return failed(error);
    char* socketName = nullptr;
    if (const gpgme_error_t error = gpgme_op_conf_dir(raw, "agent-socket", &socketName))
        return failed(error);
    if (!socketName)
        return failed(GPG_ERR_NO_AGENT);
    // gpgconf escapes a ":" in a path as %3a, and so on.
    const QByteArray socket = QByteArray::fromPercentEncoding(socketName);
    gpgme_free(socketName);

    if (const gpgme_error_t error = gpgme_new(&raw))
        return failed(error);
    Context agent(raw);
    gpgme_set_protocol(raw, GPGME_PROTOCOL_ASSUAN);
    if (const gpgme_error_t error =
            gpgme_ctx_set_engine_info(raw, GPGME_PROTOCOL_ASSUAN, socket.constData(), "!GPG_AGENT"))
        return failed(error);
    for (const int category : {LC_CTYPE, LC_MESSAGES})
        if (const char* locale = std::setlocale(category, nullptr))
            gpgme_set_locale(raw, category, locale);
    for (const char* name : PinentryEnvironment) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty())
            continue;
        if (const gpgme_error_t error =
                transact(raw, QByteArrayLiteral("OPTION putenv=") + name + '=' + value);
            error && gpg_err_code(error) != GPG_ERR_UNKNOWN_OPTION)
            return failed(error);
    }
    // The first request connects; one that fails says the agent is not there.
    if (const gpgme_error_t error = transact(raw, QByteArrayLiteral("RESET")))
        return failed(error);
    return Result<Context>::success(std::move(agent));
}

// The user's own answer at the pinentry: asking gpg again would only ask again.
bool answeredByUser(gpgme_error_t error) {
    switch (gpg_err_code(error)) {
    case GPG_ERR_CANCELED:
    case GPG_ERR_FULLY_CANCELED:
    case GPG_ERR_BAD_PASSPHRASE:
    case GPG_ERR_NO_PIN_ENTRY:
    case GPG_ERR_PIN_ENTRY:
    case GPG_ERR_NO_PASSPHRASE:
    case GPG_ERR_TIMEOUT:
        return true;
    default:
        return false;
    }
}

struct AgentOutcome {
    QByteArray signature;
    gpgme_error_t error = 0;
};

// A detached signature over the bytes, made here and signed by the agent: the same
// packet gpg would write, without starting gpg.
AgentOutcome agentSignature(gpgme_ctx_t agent, const AgentKey& key, const QByteArray& bytes) {
    const PgpSignatureStart start = pgpSignatureStart(
        bytes, key.algorithm, key.hash, key.fingerprint, QDateTime::currentSecsSinceEpoch());
    QByteArray sigVal;
    for (const QByteArray& command :
         {QByteArrayLiteral("SIGKEY ") + key.keygrip,
          QByteArrayLiteral("SETKEYDESC ") + key.description,
          QByteArrayLiteral("SETHASH ") + QByteArray::number(int(key.hash)) + ' ' +
              start.digest.toHex().toUpper(),
          QByteArrayLiteral("PKSIGN")}) {
        if (const gpgme_error_t error = transact(agent, command, &sigVal))
            return {{}, error};
    }
    const QList<QByteArray> numbers = pgpSignatureNumbers(sigVal, key.algorithm);
    if (numbers.isEmpty())
        return {{}, gpg_error(GPG_ERR_INV_SEXP)};
    return {pgpSignaturePacket(start, key.fingerprint, numbers), 0};
}

// gpg's own check of a signature made here, once a run: a key this code signs wrongly
// for is left to gpg instead of spoiling the run's articles.
bool gpgAccepts(gpgme_ctx_t context, const QByteArray& signature, const QByteArray& bytes,
                const AgentKey& key) {
    gpgme_data_t rawSignature = nullptr, rawText = nullptr;
    if (gpgme_data_new_from_mem(&rawSignature, signature.constData(), size_t(signature.size()), 0))
        return false;
    const Data signatureData(rawSignature);
    if (gpgme_data_new_from_mem(&rawText, bytes.constData(), size_t(bytes.size()), 0))
        return false;
    const Data textData(rawText);
    if (gpgme_op_verify(context, signatureData.get(), textData.get(), nullptr))
        return false;
    const gpgme_verify_result_t result = gpgme_op_verify_result(context);
    const gpgme_signature_t first = result ? result->signatures : nullptr;
    return first && !first->next && gpg_err_code(first->status) == GPG_ERR_NO_ERROR && first->fpr &&
           QByteArray::fromHex(first->fpr) == key.fingerprint;
}

// OpenPGP's CRC-24 of the signature (RFC 4880 section 6.1), which the armour carries.
QByteArray crc24(const QByteArray& bytes) {
    quint32 crc = 0xB704CE;
    for (const char c : bytes) {
        crc ^= quint32(quint8(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    const char out[3] = {char((crc >> 16) & 0xff), char((crc >> 8) & 0xff), char(crc & 0xff)};
    return QByteArray(out, 3);
}

} // namespace

struct ArticleSigner::State {
    Context context;
    Key key;
    // Signing through the agent, once it has shown it works for this key; none for
    // keys that only gpg's own signing handles, or after the agent failed.
    Context agent;
    std::optional<AgentKey> agentKey;

    void openAgent(const QString& gnupgHome);
    Result<QByteArray> signature(const QByteArray& bytes);
};

void ArticleSigner::State::openAgent(const QString& gnupgHome) {
    std::optional<AgentKey> candidate = agentKeyOf(key.get());
    if (!candidate)
        return;
    Result<Context> connected = connectToAgent(gnupgHome);
    if (!connected)
        return;
    const AgentOutcome probe = agentSignature(connected.value.get(), *candidate, ProbeText);
    if (probe.error || !gpgAccepts(context.get(), probe.signature, ProbeText, *candidate))
        return;
    agent = std::move(connected.value);
    agentKey = std::move(candidate);
}

Result<QByteArray> ArticleSigner::State::signature(const QByteArray& bytes) {
    if (agent) {
        const AgentOutcome made = agentSignature(agent.get(), *agentKey, bytes);
        if (!made.error)
            return Result<QByteArray>::success(made.signature);
        if (answeredByUser(made.error))
            return Result<QByteArray>::failure(
                QStringLiteral("Cannot sign with the key %1: %2")
                    .arg(describe(key.get()).keyId, reasonOf(made.error)));
        // The agent went away or refused for a reason of its own: gpg starts it again
        // if it can, and says why if it cannot.
        agent.reset();
        agentKey.reset();
    }
    return detachedSignature(context.get(), key.get(), bytes);
}

ArticleSigner::ArticleSigner() = default;
ArticleSigner::ArticleSigner(ArticleSigner&&) noexcept = default;
ArticleSigner& ArticleSigner::operator=(ArticleSigner&&) noexcept = default;
ArticleSigner::~ArticleSigner() = default;

Result<QList<SigningKey>> ArticleSigner::secretKeys(const QString& gnupgHome) {
    Result<Context> context = newContext(gnupgHome);
    if (!context)
        return Result<QList<SigningKey>>::failure(context.error);
    const Result<Keys> keys = listKeys(context.value.get(), QString(), true);
    if (!keys)
        return Result<QList<SigningKey>>::failure(keys.error);
    QList<SigningKey> usable;
    for (const Key& key : keys.value) {
        if (canSignNow(key.get()))
            usable.append(describe(key.get()));
    }
    return Result<QList<SigningKey>>::success(usable);
}

Result<ArticleSigner> ArticleSigner::open(const QString& key, const QString& gnupgHome) {
    Result<Context> context = newContext(gnupgHome);
    if (!context)
        return Result<ArticleSigner>::failure(context.error);
    Result<Key> found = findSigningKey(context.value.get(), key);
    if (!found)
        return Result<ArticleSigner>::failure(found.error);
    // gpg's own signature first: it starts the agent, asks for the passphrase through
    // the agent's pinentry with everything gpg passes it, and names what is missing.
    const Result<QByteArray> probe =
        detachedSignature(context.value.get(), found.value.get(), ProbeText);
    if (!probe)
        return Result<ArticleSigner>::failure(probe.error);
    ArticleSigner signer;
    signer.m_state = std::make_unique<State>();
    signer.m_state->context = std::move(context.value);
    signer.m_state->key = std::move(found.value);
    signer.m_state->openAgent(gnupgHome);
    return Result<ArticleSigner>::success(std::move(signer));
}

SigningKey ArticleSigner::key() const {
    return m_state ? describe(m_state->key.get()) : SigningKey{};
}

bool ArticleSigner::signsThroughAgent() const {
    return m_state && m_state->agent;
}

Result<void> ArticleSigner::sign(ArticleFields& fields, const QString& userAgent) {
    if (!m_state)
        return Result<void>::failure(QStringLiteral("Cannot sign: no key chosen"));
    // An earlier signature is not part of what the new one covers.
    fields.ExtraHeaders.removeIf([](const QString& line) {
        return line.section(u':', 0, 0)
                   .trimmed()
                   .compare(QLatin1String("X-PGP-Sig"), Qt::CaseInsensitive) == 0;
    });
    const QByteArray wire = NntpArticle::wireText(NntpArticle::composeArticle(fields, userAgent));
    const QStringList names = headersToSign(wire);
    const Result<QByteArray> signature = m_state->signature(pgpSignedText(wire, names));
    if (!signature)
        return Result<void>::failure(signature.error);
    fields.ExtraHeaders.append(
        pgpSignatureHeader(signature.value, engineVersion(m_state->context.get()), names));
    return Result<void>::success();
}

namespace {

struct ParsedHeaders {
    QHash<QByteArray, QByteArray> values; // by name as spelt; a folded value keeps "\n"
    QList<QByteArray> order;
};

// The header block read the way pgpverify reads it: "Name:", one blank, the value;
// a continuation line joins the value after a line feed.
ParsedHeaders parseHeaders(const QByteArray& wireArticle) {
    static const QRegularExpression headerLine(QStringLiteral("^(\\S+):[ \\t](.+)$"));
    ParsedHeaders parsed;
    const qsizetype end = wireArticle.indexOf("\r\n\r\n");
    const QByteArray block = end < 0 ? wireArticle : wireArticle.left(end);
    QByteArray label;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        const QRegularExpressionMatch m = headerLine.match(QString::fromLatin1(bare));
        if (m.hasMatch()) {
            label = m.captured(1).toLatin1();
            parsed.values.insert(label, m.captured(2).toLatin1());
            parsed.order.append(label);
        } else if (!label.isEmpty() && (bare.startsWith(' ') || bare.startsWith('\t'))) {
            parsed.values[label].append('\n').append(bare);
        }
    }
    return parsed;
}

} // namespace

QStringList headersToSign(const QByteArray& wireArticle) {
    const ParsedHeaders parsed = parseHeaders(wireArticle);
    QStringList names;
    for (const QString& wanted : SignedHeaderNames) {
        for (const QByteArray& label : parsed.order) {
            if (QString::fromLatin1(label).compare(wanted, Qt::CaseInsensitive) == 0) {
                names.append(QString::fromLatin1(label));
                break;
            }
        }
    }
    return names;
}

QByteArray pgpSignedText(const QByteArray& wireArticle, const QStringList& names) {
    const ParsedHeaders parsed = parseHeaders(wireArticle);
    QByteArray signedText = "X-Signed-Headers: " + names.join(u',').toLatin1() + '\n';
    for (const QString& name : names)
        signedText += name.toLatin1() + ": " + parsed.values.value(name.toLatin1()) + '\n';
    signedText += '\n';
    const qsizetype end = wireArticle.indexOf("\r\n\r\n");
    if (end >= 0)
        signedText += QByteArray(wireArticle.mid(end + 4)).replace("\r\n", "\n");
    static const QRegularExpression trailingBlanks(QStringLiteral("[ \\t]+\\n"));
    // Latin-1 keeps every octet as one character, so the blanks come off byte for byte.
    return QString::fromLatin1(signedText).replace(trailingBlanks, QStringLiteral("\n")).toLatin1();
}

QString pgpSignatureHeader(const QByteArray& signature, const QString& version,
                           const QStringList& names) {
    const QByteArray radix64 = signature.toBase64();
    QString header = QStringLiteral("X-PGP-Sig: ") + version + u' ' + names.join(u',');
    for (qsizetype at = 0; at < radix64.size(); at += 64)
        header += QStringLiteral("\r\n\t") + QString::fromLatin1(radix64.mid(at, 64));
    header += QStringLiteral("\r\n\t=") + QString::fromLatin1(crc24(signature).toBase64());
    return header;
}

namespace {

// A reader over untrusted bytes: every take checks what is left first.
struct PacketReader {
    QByteArrayView bytes;
    bool failed = false;

    quint32 take(qsizetype count) {
        if (failed || count > bytes.size()) {
            failed = true;
            return 0;
        }
        quint32 value = 0;
        for (qsizetype i = 0; i < count; ++i)
            value = (value << 8) | quint8(bytes.at(i));
        bytes = bytes.sliced(count);
        return value;
    }
    QByteArrayView takeBytes(qsizetype count) {
        if (failed || count < 0 || count > bytes.size()) {
            failed = true;
            return {};
        }
        const QByteArrayView taken = bytes.first(count);
        bytes = bytes.sliced(count);
        return taken;
    }
    // A subpacket's length (RFC 4880 5.2.3.1).
    qsizetype subpacketLength() {
        const quint32 first = take(1);
        if (first < 192)
            return first;
        if (first < 255)
            return qsizetype(((first - 192) << 8) + take(1) + 192);
        return qsizetype(take(4));
    }
};

// The issuer in a run of subpackets: the fingerprint's last 8 bytes, or the key id.
QByteArray issuerIn(QByteArrayView subpackets) {
    PacketReader r{subpackets};
    while (!r.failed && !r.bytes.isEmpty()) {
        const qsizetype length = r.subpacketLength();
        if (length < 1)
            return {};
        const quint32 type = r.take(1) & 0x7f;
        const QByteArrayView data = r.takeBytes(length - 1);
        if (r.failed)
            return {};
        if (type == 16 && data.size() == 8)
            return data.toByteArray();
        if (type == 33 && data.size() >= 9)
            return data.last(8).toByteArray();
    }
    return {};
}

} // namespace

QString signatureKeyId(const QStringList& extraHeaders) {
    QString value;
    for (const QString& line : extraHeaders)
        if (line.startsWith(QLatin1String("X-PGP-Sig:"), Qt::CaseInsensitive))
            value = line.mid(10);
    // The version word, the signed names, then radix-64 lines and the "=" CRC line.
    QStringList words = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 3)
        return {};
    QByteArray radix;
    for (const QString& word : words.mid(2))
        if (!word.startsWith(u'='))
            radix += word.toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(radix, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    PacketReader r{*decoded};
    const quint32 tagByte = r.take(1);
    if (!(tagByte & 0x80))
        return {};
    if (tagByte & 0x40) { // new format: tag 2 and a length
        if ((tagByte & 0x3f) != 2)
            return {};
        const quint32 first = r.take(1);
        if (first >= 192 && first < 224)
            r.take(1);
        else if (first == 255)
            r.take(4);
    } else { // old format
        if (((tagByte >> 2) & 0x0f) != 2)
            return {};
        const quint32 lengthType = tagByte & 3;
        r.take(lengthType == 0 ? 1 : lengthType == 1 ? 2 : lengthType == 2 ? 4 : 0);
    }
    QByteArray issuer;
    const quint32 version = r.take(1);
    if (version == 3) {
        r.take(6); // hashed length, type, creation time
        issuer = r.takeBytes(8).toByteArray();
    } else if (version == 4) {
        r.take(3); // type, public-key and hash algorithms
        const QByteArrayView hashed = r.takeBytes(r.take(2));
        const QByteArrayView unhashed = r.takeBytes(r.take(2));
        issuer = issuerIn(hashed);
        if (issuer.isEmpty())
            issuer = issuerIn(unhashed);
    }
    if (r.failed || issuer.size() != 8)
        return {};
    return QString::fromLatin1(issuer.toHex().toUpper());
}
