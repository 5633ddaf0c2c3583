// Private keys made by the real tools at test time, as files and as string literals with escaped
// line breaks; their public halves and certificates must pass unchanged.
#include "ScannerTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Generated {
    QString privateKey;
    QStringList publicParts;
};

class RealKeys : public ::testing::Test {
protected:
    QByteArray run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start(program, arguments);
        const bool finished = process.waitForFinished(120000);
        EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString read(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The key is masked: its begin and end lines stay, the notice stands between them, and no
    // line of its body survives; written as a string literal with "\n" escapes, the same holds
    // and the literal stays on one line.
    void expectMasked(const QString &key)
    {
        const QStringList lines = key.trimmed().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        const QString begin = lines.front();
        const QString end = lines.back();
        ASSERT_TRUE(begin.startsWith(u"-----BEGIN "_s)) << begin.toStdString();

        const QString text = u"Here is my key:\n"_s + key;
        const QString out = masked(text);
        EXPECT_EQ(out,
            u"Here is my key:\n"_s + begin + u"\n"_s + SecretScanner::privateKeyNotice.toString() + u"\n"_s + end
                + (key.endsWith(u'\n') ? u"\n"_s : QString()));
        expectBodyGone(lines, out);
        expectSoundMasking(text);

        QString escaped = key.trimmed();
        escaped.replace(u"\n"_s, u"\\n"_s);
        const QString literal = u"{\"private_key\": \""_s + escaped + u"\\n\"}"_s;
        const QString outLiteral = masked(literal);
        EXPECT_EQ(outLiteral,
            u"{\"private_key\": \""_s + begin + u"\\n"_s + SecretScanner::privateKeyNotice.toString() + u"\\n"_s + end
                + u"\\n\"}"_s);
        expectBodyGone(lines, outLiteral);
        expectSoundMasking(literal);
    }

    void expectBodyGone(const QStringList &lines, const QString &out)
    {
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            if (lines[i].size() >= 12) {
                EXPECT_FALSE(out.contains(lines[i])) << "body line survived: " << lines[i].toStdString();
            }
        }
    }

    void expectUnchanged(const QString &publicText) { EXPECT_EQ(masked(publicText), publicText); }

    QTemporaryDir m_dir;
};

TEST_F(RealKeys, OpensslKeysAreMasked)
{
    run(u"openssl"_s,
        { u"genpkey"_s, u"-algorithm"_s, u"RSA"_s, u"-pkeyopt"_s, u"rsa_keygen_bits:2048"_s, u"-out"_s,
            path(u"rsa.pem"_s) });
    run(u"openssl"_s, { u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, path(u"ed.pem"_s) });
    run(u"openssl"_s,
        { u"genpkey"_s, u"-algorithm"_s, u"EC"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s, u"-aes-256-cbc"_s,
            u"-pass"_s, u"pass:correct horse"_s, u"-out"_s, path(u"ec-encrypted.pem"_s) });
    run(u"openssl"_s,
        { u"ecparam"_s, u"-name"_s, u"prime256v1"_s, u"-genkey"_s, u"-noout"_s, u"-out"_s,
            path(u"ec-traditional.pem"_s) });
    for (const QString &name : { u"rsa.pem"_s, u"ed.pem"_s, u"ec-encrypted.pem"_s, u"ec-traditional.pem"_s }) {
        SCOPED_TRACE(name.toStdString());
        expectMasked(read(name));
    }
}

TEST_F(RealKeys, OpensslPublicKeysAndCertificatesPass)
{
    run(u"openssl"_s,
        { u"genpkey"_s, u"-algorithm"_s, u"RSA"_s, u"-pkeyopt"_s, u"rsa_keygen_bits:2048"_s, u"-out"_s,
            path(u"k.pem"_s) });
    run(u"openssl"_s, { u"pkey"_s, u"-in"_s, path(u"k.pem"_s), u"-pubout"_s, u"-out"_s, path(u"pub.pem"_s) });
    run(u"openssl"_s,
        { u"req"_s, u"-x509"_s, u"-new"_s, u"-key"_s, path(u"k.pem"_s), u"-subj"_s, u"/CN=quillo.test"_s, u"-days"_s,
            u"2"_s, u"-out"_s, path(u"cert.pem"_s) });
    expectUnchanged(read(u"pub.pem"_s));
    expectUnchanged(read(u"cert.pem"_s));
    // A bundle of certificate and key: only the key's body goes.
    const QString bundle = read(u"cert.pem"_s) + read(u"k.pem"_s);
    const QString out = masked(bundle);
    EXPECT_TRUE(out.startsWith(read(u"cert.pem"_s)));
    EXPECT_TRUE(out.contains(SecretScanner::privateKeyNotice));
}

TEST_F(RealKeys, SshKeysAreMaskedAndTheirPublicLinesPass)
{
    run(u"ssh-keygen"_s,
        { u"-q"_s, u"-t"_s, u"ed25519"_s, u"-N"_s, QString(), u"-C"_s, u"dev@laptop"_s, u"-f"_s,
            path(u"id_ed25519"_s) });
    run(u"ssh-keygen"_s,
        { u"-q"_s, u"-t"_s, u"rsa"_s, u"-b"_s, u"2048"_s, u"-N"_s, QString(), u"-f"_s, path(u"id_rsa"_s) });
    run(u"ssh-keygen"_s, { u"-q"_s, u"-t"_s, u"ecdsa"_s, u"-N"_s, u"a passphrase"_s, u"-f"_s, path(u"id_ecdsa"_s) });
    for (const QString &name : { u"id_ed25519"_s, u"id_rsa"_s, u"id_ecdsa"_s }) {
        SCOPED_TRACE(name.toStdString());
        expectMasked(read(name));
        expectUnchanged(read(name + u".pub"_s));
    }
    // authorized_keys holds public lines only.
    expectUnchanged(read(u"id_ed25519.pub"_s) + read(u"id_rsa.pub"_s) + read(u"id_ecdsa.pub"_s));
}

TEST_F(RealKeys, GpgArmoredSecretKeysAreMaskedAndPublicKeysPass)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"GNUPGHOME"_s, path(u"gnupg"_s));
    QDir().mkpath(path(u"gnupg"_s));
    QFile::setPermissions(path(u"gnupg"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList batch = { u"--batch"_s, u"--pinentry-mode"_s, u"loopback"_s, u"--passphrase"_s, QString() };
    run(u"gpg"_s,
        batch
            + QStringList { u"--quick-gen-key"_s, u"Quillo Test <keys@quillo.test>"_s, u"ed25519"_s, u"sign"_s,
                u"never"_s },
        env);
    const QString secret = QString::fromUtf8(
        run(u"gpg"_s, batch + QStringList { u"--armor"_s, u"--export-secret-keys"_s, u"keys@quillo.test"_s }, env));
    const QString publicKey
        = QString::fromUtf8(run(u"gpg"_s, { u"--batch"_s, u"--armor"_s, u"--export"_s, u"keys@quillo.test"_s }, env));
    run(u"gpgconf"_s, { u"--kill"_s, u"all"_s }, env);
    ASSERT_TRUE(secret.startsWith(u"-----BEGIN PGP PRIVATE KEY BLOCK-----"_s));
    expectMasked(secret);
    expectUnchanged(publicKey);
}

} // namespace
