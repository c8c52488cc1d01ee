// quarn-devservice: the stand-in ZOLT Quarn service for demos and end-to-end tests.
#include <csignal>
#include <iostream>
#include <thread>

#include "console.h"
#include "options.h"
#include "server.h"
#include "test_clip.h"

namespace {

// The port comes in separately because options.port stays 0 when a free one was asked for; the
// bound number is known only after bind().
void print_welcome(const devservice::Options& options, int port) {
  using devservice::console_line;
  console_line("ZOLT Quarn stand-in service (all state in memory)");
  console_line("listening on http://127.0.0.1:" + std::to_string(port));
  console_line("sign in as demo (demo@example.com, verified) or newbie (newbie@example.com, unverified)");
  console_line("  password: " + options.demo_password + " (--demo-password)");
  console_line("  WhatsApp: demo's number is +92 3001234567; codes: " +
               (options.whatsapp_code.empty() ? std::string("random per send") : options.whatsapp_code) +
               " (--whatsapp-code), printed here when sent");
  console_line("front end: " +
               (options.frontend_dir.empty() ? std::string("none (--frontend DIR)") : options.frontend_dir));
  console_line(std::string("test controls: ") +
               (options.test_controls ? "on, under /__test/" : "off (--test-controls)"));
  console_line("links containing \"unavailable\" make jobs fail, to try failure paths");
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = devservice::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  // Help carries exit code 0 and goes to standard output; a bad flag carries 2 and goes to
  // standard error.
  if (!parsed.options) {
    (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exit_code;
  }
  const auto& options = *parsed.options;
  // This branch ends the run before any server exists, so making a clip takes no port.
  if (!options.make_clip.empty()) {
    devservice::TestClip clip;
    clip.width = options.clip_width;
    clip.height = options.clip_height;
    if (devservice::make_test_clip(clip, options.make_clip)) return 0;
    std::cerr << "ffmpeg could not make the clip; its output is in " << options.make_clip << ".ffmpeg.log\n";
    return 1;
  }

  // Signals are taken by one waiting thread, so the server can stop in an orderly way.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The mask must be set before DevServer is built: threads inherit it, and the media store starts
  // its workers during construction. A thread without it could take SIGINT or SIGTERM by default
  // action and end the process before the waiter sees the signal.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the client has closed then gives an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  devservice::DevServer server(*parsed.options);
  std::string problem;
  if (!server.bind(problem)) {
    std::cerr << problem << "\n";
    return 1;
  }
  print_welcome(*parsed.options, server.port());

  std::thread waiter([&server, stop_signals] {
    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
  });
  // Blocks until stop() is called or listening ends by itself; in the second case the waiter is
  // still in sigwait and needs the signal below.
  server.run();
  // SIGTERM is blocked in every thread, so it only ends the waiter's sigwait: it kills nothing.
  pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
  // The waiter holds a reference to server, so it must end before server is destroyed.
  waiter.join();
  return 0;
}
