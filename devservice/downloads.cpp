/*
 * Runs two kinds of download job whose standing is worked out from elapsed service time at each
 * request instead of being stored. The start handlers check the request, choose a clip, reserve
 * the charge and store the job. Polling, file serving and settlement then all ask download_view,
 * so they agree on what is ready or failed. A job is ready only when its timeline has ended and
 * its clip's future holds a file. Jobs sit in the shared state under its mutex, which settlement
 * expects its caller to hold.
 */
#include "downloads.h"

#include <chrono>
#include <cmath>

#include "job_timeline.h"
#include "request_body.h"
#include "service_state.h"
#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

// The TikTok timeline lasts 4,000 ms and the archive one 4,600 ms. The vectors are static, so
// returned references and pointers to their phases stay valid.
const std::vector<Phase>& phases_for(DownloadKind kind) {
  static const std::vector<Phase> tiktok = {{"queued", "queued", 800},
                                            {"resolving", "resolving", 700},
                                            {"downloading", "downloading", 1500},
                                            {"processing", "processing", 1000}};
  static const std::vector<Phase> archive = {{"queued", "queued", 600},
                                             {"fetching", "fetching", 800},
                                             {"downloading", "downloading", 1600},
                                             {"processing", "processing", 1000},
                                             {"validating", "validating", 600}};
  return kind == DownloadKind::tiktok ? tiktok : archive;
}

// A failing link fails once the link has been opened: after the first two phases.
int64_t failure_moment(DownloadKind kind) {
  // This comes to 1,500 ms for TikTok and 1,400 ms for the archive. Each timeline must keep at
  // least two phases.
  const auto& phases = phases_for(kind);
  return phases[0].duration_ms + phases[1].duration_ms;
}

bool media_ready(const MediaFuture& file) {
  // The zero wait asks without blocking. The valid() test must come first, because waiting on a
  // future without a shared state is undefined.
  return file.valid() && file.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

DownloadJob* owned_job(ServiceState& state, const std::string& id, const Caller& caller, DownloadKind kind) {
  const auto it = state.downloads.jobs.find(id);
  // An unknown id, another account's job and a job of the other kind all give null, so callers
  // answer them alike. The pointer leads into the map, so it may be used only while the lock is
  // held.
  if (it == state.downloads.jobs.end() || it->second.account_id != caller.account_id || it->second.kind != kind) {
    return nullptr;
  }
  return &it->second;
}

Json tiktok_job_json(const DownloadJob& job, const DownloadView& view, int64_t credits) {
  // The path is null until the file can be fetched, and it must stay in step with the file route
  // registered below.
  Json out{{"id", job.id},
           {"status", view.status},
           {"progress", view.progress},
           {"url", job.url},
           {"speed", job.speed},
           {"filename", job.filename},
           {"downloadPath", view.ready ? Json("/api/download/speed/" + job.id + "/file") : Json(nullptr)}};
  if (view.failed) out["error"] = view.error;
  out["creditsRemaining"] = credits;
  return out;
}

Json archive_status_json(const DownloadJob& job, const DownloadView& view, int64_t credits) {
  // Here "ok" reports on the job, so a failed download carries false even though the poll itself
  // is answered with 200.
  Json out{{"ok", !view.failed},   {"job_id", job.id},       {"status", view.status},   {"progress", view.progress},
           {"option", job.option}, {"quality", job.quality}, {"filename", job.filename}};
  if (view.failed) out["error"] = view.error;
  out["creditsRemaining"] = credits;
  return out;
}

// The clock is read here, so callers take the lock first. The job is not stored and has no
// reservation until it has passed through admit.
DownloadJob new_job(ServiceState& state, DownloadKind kind, const std::string& account_id, const std::string& url) {
  DownloadJob job;
  job.id = (kind == DownloadKind::tiktok ? "dl_" : "ar_") + random_hex(12);
  job.account_id = account_id;
  job.kind = kind;
  job.url = url;
  job.started_ms = state.clock.now_ms();
  job.fails = link_requests_failure(url);
  return job;
}

// Reserves the download's cost and stores the job; false after answering with the refusal.
bool admit(ServiceState& state, DownloadJob& job, httplib::Response& res) {
  Account* account = state.accounts.find_by_id(job.account_id);
  if (!account) {
    send_error(res, 401, "Sign in to continue.");
    return false;
  }
  // The charge is written into the job before the job is copied into the map, so the stored copy
  // carries the reservation that settlement needs. With a refusal nothing is stored.
  if (auto refusal = state.ledger.reserve(*account, kDownloadCharge, kCostPerVideo, job.charge)) {
    send_error(res, refusal->status, refusal->sentence);
    return false;
  }
  state.downloads.jobs.emplace(job.id, job);
  return true;
}

void start_tiktok(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the download as a JSON object.");
  BodyReader in(*body);
  const std::string url = trim(in.text("url").value_or(""));
  const double speed = in.number("speed").value_or(1);
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (link_platform(url) != "tiktok")
    return send_error(res, 400, "Paste a full TikTok link, including https://www.tiktok.com/.");
  // The tolerance is there because 1.2 has no exact binary form, so equality would be fragile. A
  // speed of 1.1 is refused.
  if (std::abs(speed - 1.0) > 1e-9 && std::abs(speed - 1.2) > 1e-9)
    return send_error(res, 400, "Choose speed 1 or 1.2.");

  std::lock_guard lock(state.mutex);
  DownloadJob job = new_job(state, DownloadKind::tiktok, caller.account_id, url);
  job.speed = speed > 1.0 ? 1.2 : 1.0;
  job.filename = "tiktok-" + video_slug(url) + (speed > 1.0 ? "-1.2x.mp4" : ".mp4");
  // The clip must be set before admit, which stores a copy; later changes to this local job would
  // not reach the map.
  job.clip = state.media.tiktok_clip(job.speed);
  if (!admit(state, job, res)) return;
  const int64_t credits = state.ledger.balance(caller.account_id);
  // At an elapsed time of 0 the view is the queued one, and the balance was read after the
  // reservation.
  send_json(res, 200, Json{{"ok", true}, {"job", tiktok_job_json(job, download_view(job, 0), credits)}});
}

void poll_tiktok(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  DownloadJob* job = owned_job(state, req.matches[1].str(), caller, DownloadKind::tiktok);
  if (!job) return send_error(res, 404, "That download job was not found.");
  const auto view = download_view(*job, state.clock.now_ms() - job->started_ms);
  send_json(res, 200,
            Json{{"ok", true}, {"job", tiktok_job_json(*job, view, state.ledger.balance(caller.account_id))}});
}

void start_archive(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  // The terms are checked before the body is read, so a request lacking both is told about the
  // terms. Case and surrounding spaces do not matter.
  if (quarn::ascii_lowered(trim(req.get_header_value("X-Accepted-Terms"))) != "true") {
    return send_error(res, 400, "Accept the legal notice before downloading.");
  }
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the download as a JSON object.");
  BodyReader in(*body);
  const std::string url = trim(in.text("url").value_or(""));
  const std::string option = in.text("option").value_or("original");
  const Json* quality_value = in.member(
      "quality", [](const Json& value) { return value.is_string() || value.is_number_integer(); },
      "text or a whole number");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (link_platform(url) != "youtube") return send_error(res, 400, "Paste a YouTube or youtu.be link.");
  if (option != "original" && option != "modified")
    return send_error(res, 400, "Choose the original or the modified version.");
  // The quality is text, though a bare number is taken as well.
  const std::string quality = !quality_value               ? "1080"
                              : quality_value->is_string() ? quality_value->get<std::string>()
                                                           : quality_value->dump();
  if (quality != "720" && quality != "1080" && quality != "1440" && quality != "2160") {
    return send_error(res, 400, "Choose a quality of 720, 1080, 1440 or 2160.");
  }

  std::lock_guard lock(state.mutex);
  DownloadJob job = new_job(state, DownloadKind::archive, caller.account_id, url);
  job.option = option;
  job.quality = quality;
  // A modified 1440 job gets a name ending in "-1440p-modified.mp4".
  job.filename = "youtube-" + video_slug(url) + "-" + quality + "p" + (option == "modified" ? "-modified.mp4" : ".mp4");
  job.clip = state.media.youtube_clip(quality, option == "modified");
  if (!admit(state, job, res)) return;
  // The fixed "queued" is the status of the first archive phase, so it agrees with what a poll
  // would say at that moment.
  send_json(res, 200,
            Json{{"ok", true},
                 {"job_id", job.id},
                 {"status", "queued"},
                 {"creditsRemaining", state.ledger.balance(caller.account_id)}});
}

void poll_archive(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  DownloadJob* job = owned_job(state, req.matches[1].str(), caller, DownloadKind::archive);
  if (!job) return send_error(res, 404, "That download job was not found.");
  const auto view = download_view(*job, state.clock.now_ms() - job->started_ms);
  send_json(res, 200, archive_status_json(*job, view, state.ledger.balance(caller.account_id)));
}

// The kind is a template argument so that each instance has the plain handler signature the router
// takes. An archive id sent to the TikTok route is answered with 404.
template <DownloadKind kind>
void serve_file(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  // The path is copied out so that the lock can be released before the file is sent; other
  // requests need the same mutex.
  std::filesystem::path file;
  {
    std::lock_guard lock(state.mutex);
    DownloadJob* job = owned_job(state, req.matches[1].str(), caller, kind);
    if (!job) return send_file_refusal(res, 404, "That download job was not found.");
    const auto view = download_view(*job, state.clock.now_ms() - job->started_ms);
    if (view.failed) return send_file_refusal(res, 409, "That download failed, so there is no file.");
    if (!view.ready) return send_file_refusal(res, 409, "The file is not ready yet. Retry in a moment.");
    // A ready view guarantees that the future is complete and holds a path, so get does not wait
    // and the dereference is valid.
    file = *job->clip.file.get();
  }
  send_mp4(res, file);
}

}  // namespace

DownloadView download_view(const DownloadJob& job, int64_t elapsed_ms) {
  DownloadView view;
  const bool archive = job.kind == DownloadKind::archive;
  // The failure is tested before the timeline, so a failing link can never become ready. Before
  // its moment it reports the same phases as any other job, and afterwards progress falls back to
  // 0.
  if (job.fails && elapsed_ms >= failure_moment(job.kind)) {
    view.status = archive ? "error" : "failed";
    view.failed = true;
    view.error = "That video is private or was removed.";
    return view;
  }
  const TimelinePoint point = timeline_at(phases_for(job.kind), elapsed_ms);
  view.status = point.phase->status;
  view.progress = point.progress;
  // A file that is finished early is not announced before the timeline has ended.
  if (!point.ended) return view;
  // A slow file holds the job at 99 under the timeline's own status, neither ready nor failed, so
  // its charge stays reserved.
  if (!media_ready(job.clip.file)) {
    view.progress = 99;  // the file is still being made
    return view;
  }
  // The future can complete without a file. That counts as a failure, and settlement then refunds
  // the charge.
  if (!job.clip.file.get()) {
    view.status = archive ? "error" : "failed";
    view.failed = true;
    view.error = "The file could not be prepared. Retry.";
    return view;
  }
  view.status = archive ? "finished" : "ready";
  view.ready = true;
  view.progress = 100;
  return view;
}

void settle_downloads(ServiceState& state) {
  const int64_t now = state.clock.now_ms();
  for (auto& [id, job] : state.downloads.jobs) {
    // A charge is settled once, and this skip keeps later calls from paying or refunding it again.
    if (job.charge.settled) continue;
    const auto view = download_view(job, now - job.started_ms);
    // Ready and failed are never both set, and a job with neither is left for a later call. A
    // ready job is charged whether or not its file is ever fetched.
    if (view.failed) state.ledger.refund(job.charge);
    if (view.ready) state.ledger.commit(job.charge);
  }
}

void add_download_routes(Router& router) {
  router.post("/api/download/speed", Access::signed_in, start_tiktok);
  router.get(R"(/api/download/speed/([^/]+))", Access::signed_in, poll_tiktok);
  // The id pattern cannot cross a slash, so the status route above does not match a path ending in
  // "/file".
  router.get(R"(/api/download/speed/([^/]+)/file)", Access::signed_in, serve_file<DownloadKind::tiktok>);
  router.post("/api/archive/download", Access::signed_in, start_archive);
  router.get(R"(/api/archive/status/([^/]+))", Access::signed_in, poll_archive);
  router.get(R"(/api/archive/result/([^/]+))", Access::signed_in, serve_file<DownloadKind::archive>);
}

}  // namespace devservice
