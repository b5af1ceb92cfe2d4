// What live metrics cost: the pass thread's update of a counted pass, alone
// and while another thread scrapes without pause; a whole pass of the monitor
// (virtual clocks, the study log and raw record in a scratch folder, not
// synced) without and with its metrics, whose difference is the added cost
// per pass (target 0.2 us), and while scrapes over HTTPS with a password run
// without pause, which must leave the pass as it was; and one scrape (target
// 1 ms): the exposition text alone (and the kernel's clock state it reads), and a whole scrape on loopback as
// Prometheus makes it, over HTTP or HTTPS with a password, with and without
// 40 slow connections trickling requests from another address, its median
// and 99th percentile (target: every scrape within 1 s).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "clocks/virtual_clocks.h"
#include "metrics/metrics_server.h"
#include "metrics/station_metrics.h"
#include "monitor/monitor.h"
#include "replay/given_key.h"

namespace {

const novabit::StationIdentity kIdentity{"bench-station", "device:/dev/hwrng", "1.0.0", std::string(64, 'a'),
                                         1796535140};
// The kernel's word on the clock, read at every scrape as a station reads it.
const novabit::SystemKernelClock kKernelClock;

// A scratch folder with a certificate for 127.0.0.1 that openssl makes, and a
// web configuration that serves it and asks for the password "test" of the
// user prometheus; removed at the end.
class Secured {
 public:
  Secured() {
    if (mkdtemp(folder_.data()) == nullptr) std::abort();
    const std::string command = "cd " + folder_ +
                                " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                                " -nodes -days 2 -subj /CN=bench -keyout station.key -out station.crt 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    std::ofstream(config())
        << "tls_server_config: {cert_file: station.crt, key_file: station.key}\n"
           "basic_auth_users: {prometheus: $2b$12$hNf2lSsxfm0.i4a.1kVpSOVyBCfIB51VRjgBUyv6kdnyTlgWj81Ay}\n";
  }
  ~Secured() { std::filesystem::remove_all(folder_); }
  Secured(const Secured&) = delete;
  Secured& operator=(const Secured&) = delete;
  std::string config() const { return folder_ + "/web.yml"; }

 private:
  std::string folder_ = (std::filesystem::temp_directory_path() / "novabit-bench-XXXXXX").string();
};

int connect_from(const char* from, std::uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, from, &address.sin_addr);
  bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // As Prometheus's client (Go's) and curl do.
  const int noDelay = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  return socket;
}

// `count` connections from 127.0.0.2 that send a request's first line and
// then a byte every 200 ms, never ending it, opened again when closed.
class SlowConnections {
 public:
  SlowConnections(std::uint16_t port, int count) {
    thread_ = std::jthread([port, count](const std::stop_token& stop) {
      std::vector<int> sockets(static_cast<std::size_t>(count), -1);
      while (!stop.stop_requested()) {
        for (int& socket : sockets) {
          char byte = 0;
          if (socket >= 0 && recv(socket, &byte, 1, MSG_DONTWAIT) != 0 && send(socket, "a", 1, MSG_NOSIGNAL) == 1)
            continue;
          if (socket >= 0) close(socket);
          socket = connect_from("127.0.0.2", port);
          send(socket, "GET /metrics HTTP/1.1\r\nX-Slow: ", 31, MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      for (const int socket : sockets) close(socket);
    });
  }

 private:
  std::jthread thread_;
};

const std::string kRequest =
    "GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
    "Authorization: Basic cHJvbWV0aGV1czp0ZXN0\r\n\r\n";  // prometheus:test

// A new connection for every request, as Prometheus scrapes.
std::string http_get(std::uint16_t port) {
  const int socket = connect_from("127.0.0.1", port);
  std::string response;
  if (write(socket, kRequest.data(), kRequest.size()) == static_cast<ssize_t>(kRequest.size())) {
    char buffer[8192];
    for (ssize_t got; (got = read(socket, buffer, sizeof buffer)) > 0;) response.append(buffer, got);
  }
  close(socket);
  return response;
}

// The same over TLS (GnuTLS), the server's certificate taken unchecked.
std::string https_get(std::uint16_t port) {
  static gnutls_certificate_credentials_t credentials = [] {
    gnutls_certificate_credentials_t made = nullptr;
    gnutls_certificate_allocate_credentials(&made);
    return made;
  }();
  const int socket = connect_from("127.0.0.1", port);
  gnutls_session_t session = nullptr;
  gnutls_init(&session, GNUTLS_CLIENT);
  gnutls_set_default_priority(session);
  gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
  gnutls_transport_set_int(session, socket);
  int result = 0;
  do result = gnutls_handshake(session);
  while (result < 0 && gnutls_error_is_fatal(result) == 0);
  std::string response;
  if (result >= 0 &&
      gnutls_record_send(session, kRequest.data(), kRequest.size()) == static_cast<ssize_t>(kRequest.size())) {
    char buffer[8192];
    for (ssize_t got; (got = gnutls_record_recv(session, buffer, sizeof buffer)) > 0;) response.append(buffer, got);
  }
  gnutls_deinit(session);
  close(socket);
  return response;
}

void BM_PassCounted(benchmark::State& state) {
  novabit::StationMetrics metrics(kIdentity, kKernelClock);
  std::atomic<bool> done{false};
  std::thread scraper;
  if (state.range(0) == 1) {
    scraper = std::thread([&] {
      while (!done.load()) benchmark::DoNotOptimize(metrics.exposition());
    });
  }
  std::int64_t second = 1796535140;
  for (auto _ : state) {
    ++second;
    metrics.pass_counted(static_cast<int>(second % 201), second);
  }
  done = true;
  if (scraper.joinable()) scraper.join();
}
BENCHMARK(BM_PassCounted)->ArgName("scraping")->Arg(0)->Arg(1);

void BM_MonitorPass(benchmark::State& state) {
  using namespace novabit;
  const std::filesystem::path before = std::filesystem::current_path();
  std::string folder = (std::filesystem::temp_directory_path() / "novabit-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  std::filesystem::current_path(folder);
  {
    SimulatedSecondsClock clock(1000);
    const SimulatedWallClock wallClock(clock, 1796630400, 1796630400 - 1000);
    GivenKey sealer(key_from_seed(1));
    MonitorSettings settings;
    settings.console = nullptr;
    settings.durableWrites = false;
    settings.trialsRecord = true;
    settings.station = "bench-station";
    const Secured secured;
    // A port that was free a moment ago, for the scrapes to find.
    const std::uint16_t port = MetricsServer::start({"127.0.0.1", 0}, {})->port();
    if (state.range(0) >= 1) settings.metrics = ListenAddress{"127.0.0.1", port};
    if (state.range(0) == 2) settings.metricsWebConfig = secured.config();
    Monitor monitor({{}, clock, wallClock, sealer, {}}, settings);
    if (!monitor.start()) state.SkipWithError("the monitor did not start");
    std::jthread scrapes;
    if (state.range(0) == 2) {
      scrapes = std::jthread([port](const std::stop_token& stop) {
        while (!stop.stop_requested()) benchmark::DoNotOptimize(https_get(port));
      });
    }
    for (auto _ : state) monitor.run(1);
    static_cast<void>(monitor.end_status());
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}
// 0: no metrics; 1: metrics; 2: metrics over HTTPS, scraped without pause.
BENCHMARK(BM_MonitorPass)->ArgName("metrics")->Arg(0)->Arg(1)->Arg(2);

void BM_Exposition(benchmark::State& state) {
  novabit::StationMetrics metrics(kIdentity, kKernelClock);
  for (int pass = 0; pass < 86400; ++pass) metrics.pass_counted(100, 1796535140 + pass);
  for (auto _ : state) benchmark::DoNotOptimize(metrics.exposition());
}
BENCHMARK(BM_Exposition);

// What reading the clock's state adds to a scrape.
void BM_KernelClockState(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(novabit::clock_state(kKernelClock.read()));
}
BENCHMARK(BM_KernelClockState);

// Milliseconds, the median and the 99th percentile of every scrape's.
void BM_Scrape(benchmark::State& state) {
  const bool tls = state.range(0) == 1;
  const Secured secured;
  novabit::StationMetrics metrics(kIdentity, kKernelClock);
  novabit::WebSecurity security;
  if (tls) security = *novabit::read_web_security(secured.config());
  auto server = novabit::MetricsServer::start(
      {"127.0.0.1", 0}, [&metrics] { return metrics.exposition(); }, security);
  if (!server) {
    state.SkipWithError(server.failure().message().c_str());
    return;
  }
  const SlowConnections slow(server->port(), static_cast<int>(state.range(1)));
  // The first scrape over HTTPS pays for bcrypt's check of the password, which every later one is spared.
  const auto first = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(tls ? https_get(server->port()) : http_get(server->port()));
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string page = tls ? https_get(server->port()) : http_get(server->port());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (page.find("novabit_source_up{") == std::string::npos) state.SkipWithError("no page");
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
}
BENCHMARK(BM_Scrape)
    ->ArgNames({"tls", "slow"})
    ->Args({0, 0})
    ->Args({0, 40})
    ->Args({1, 0})
    ->Args({1, 40})
    ->UseRealTime();

}  // namespace
