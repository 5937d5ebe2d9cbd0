#include "support/tls_loopback_server.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace nuvrel::test {

namespace {

// Test data: a self-signed EC certificate (CA:TRUE, valid until 2126) for IP 127.0.0.1 and
// DNS localhost, and its private key. Trusted by nothing but the tests that ask for it.
constexpr std::string_view testCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIUQ+AgPQV1i4JOZFSsv5ramU5rFE0wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTEyMjA2NDQyOVoYDzIxMjYxMDI5
MDY0NDI5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASOvwRu9QWNm+Or5+PphX/nBcIEfJJC7RbGO0Y7fRL9DH3xHELBILyS
3tjyx0TQPt3/vw8q0onLkEY7cTQnCcbOo28wbTAdBgNVHQ4EFgQUZPpHf+wW1xTt
yNmHq+h9nG8wUvYwHwYDVR0jBBgwFoAUZPpHf+wW1xTtyNmHq+h9nG8wUvYwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDSAAwRQIgDmneeWfpSeGuRQUqFenB5Mul0uxXYS8WU9cc0BqnN0sCIQDY
2i3kHn1ERcOtJfpyyTq3pyE+Tl83PkeScpyfis9cEg==
-----END CERTIFICATE-----
)";

constexpr std::string_view testPrivateKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgndQ6WEQQYXFj/7f8
yYKYMDOMYazGTEtygp8AuKiE772hRANCAASOvwRu9QWNm+Or5+PphX/nBcIEfJJC
7RbGO0Y7fRL9DH3xHELBILyS3tjyx0TQPt3/vw8q0onLkEY7cTQnCcbO
-----END PRIVATE KEY-----
)";

std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    auto folder = std::filesystem::temp_directory_path() /
                  ("nuvrel-tls-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    return folder;
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("TLS loopback server: cannot write " + path.string());
}

}  // namespace

TlsLoopbackServer::TlsLoopbackServer(const std::function<void(httplib::Server&)>& routes)
    : folder_(freshFolder()) {
    writeFile(folder_ / "cert.pem", testCertificatePem);
    writeFile(folder_ / "key.pem", testPrivateKeyPem);
    server_ = std::make_unique<httplib::SSLServer>((folder_ / "cert.pem").c_str(),
                                                   (folder_ / "key.pem").c_str());
    if (!server_->is_valid()) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("TLS loopback server: certificate not accepted");
    }
    // One request per connection: a pooled client connection would otherwise hold a worker
    // in its keep-alive wait, and the destructor with it.
    server_->set_keep_alive_max_count(1);
    routes(*server_);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("TLS loopback server: no port to bind");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            server_->stop();
            thread_.join();
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("TLS loopback server: did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TlsLoopbackServer::~TlsLoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TlsLoopbackServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TlsLoopbackServer::caCertificatesFile() const {
    return (folder_ / "cert.pem").string();
}

bool TlsLoopbackServer::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !stopping_.wait_for(lock, duration, [&] { return stopped_; });
}

}  // namespace nuvrel::test
