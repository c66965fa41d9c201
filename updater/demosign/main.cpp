// Signs the demo's stand-in set-up with a key pair made for this build: writes the set-up's
// detached signature (SHA-256 with RSA) over the version it installs and its bytes, as the
// updater checks it ("kx2-setup-version:<version>", LF, the set-up), and the public key the
// demo's updater checks it with.
// The private key lives only while this program runs, so no key is kept in the tree or on
// disk; every build that remakes the signature remakes the public key with it.
//
//   updater_demosign <set-up> <version> <signature out> <public key out>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

bool fail(const char* what) {
    std::fprintf(stderr, "updater_demosign: %s\n", what);
    return false;
}

bool run(const char* setupPath, const char* version, const char* signaturePath,
         const char* publicKeyPath) {
    std::ifstream in(setupPath, std::ios::binary);
    if (!in)
        return fail("cannot read the set-up");
    const std::string head = std::string("kx2-setup-version:") + version + "\n";
    std::vector<unsigned char> content(head.begin(), head.end());
    content.insert(content.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(2048));
    if (!key)
        return fail("cannot make a key pair");

    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, content.data(), content.size()) != 1)
        return fail("cannot sign");
    std::vector<unsigned char> signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, content.data(), content.size()) != 1)
        return fail("cannot sign");
    signature.resize(length);

    std::ofstream sig(signaturePath, std::ios::binary | std::ios::trunc);
    sig.write(reinterpret_cast<const char*>(signature.data()), std::streamsize(signature.size()));
    if (!sig)
        return fail("cannot write the signature");

    std::unique_ptr<BIO, BioFree> pub(BIO_new_file(publicKeyPath, "w"));
    if (!pub || PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return fail("cannot write the public key");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: updater_demosign <set-up> <version> <signature out> <public key out>\n");
        return 2;
    }
    return run(argv[1], argv[2], argv[3], argv[4]) ? 0 : 1;
}
