/*
 * Keeps wallets in memory and changes a balance only together with a history entry, since each
 * movement passes through one recording method. Paid work calls reserve first, which fills a
 * Charge, and later hands that same Charge to commit or refund. Nothing here takes a lock, so
 * callers must serialise access from several threads.
 */
#include "ledger.h"

#include <chrono>
#include <ctime>

namespace devservice {
namespace {

std::string iso_time_minutes_ago(int minutes) {
  const auto when = std::chrono::system_clock::now() - std::chrono::minutes(minutes);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

void Ledger::reset() {
  wallets_.clear();
  // Restarting the counter gives the demo entries the same ids after every reset.
  next_entry_ = 1;
  constexpr int kDay = 24 * 60;
  // Entries go in oldest first, because each one is placed at the front and stores the running
  // balance: 50, 2550, 2545, 2545 for the first account.
  record("usr_demo", "STARTER_GRANT", 50, 9 * kDay);
  record("usr_demo", "PLAY_PURCHASE", 2500, 6 * kDay);
  record("usr_demo", "DOWNLOAD_VIDEO_RESERVE", -kCostPerVideo, 2 * kDay);
  record("usr_demo", "DOWNLOAD_VIDEO_COMMIT", 0, 2 * kDay);
  wallets_["usr_demo"].purchases.push_back(Purchase{"pur_demo_boost", "Boost", "Completed", "Google Play", 2500, 5.0});
  record("usr_newbie", "STARTER_GRANT", 50, kDay);
}

void Ledger::record(const std::string& account_id, const std::string& reason, int64_t delta, int age_minutes) {
  // Indexing creates an empty wallet on first use, so an unknown account starts from zero.
  Wallet& wallet = wallets_[account_id];
  // The balance moves before the entry is built, so the entry stores the balance after its own
  // delta.
  wallet.balance += delta;
  wallet.history.insert(wallet.history.begin(), LedgerEntry{"led_" + std::to_string(next_entry_++), reason, delta,
                                                            wallet.balance, iso_time_minutes_ago(age_minutes)});
}

int64_t Ledger::balance(const std::string& account_id) const {
  const auto it = wallets_.find(account_id);
  return it == wallets_.end() ? 0 : it->second.balance;
}

std::optional<Refusal> Ledger::reserve(const Account& account, ChargeKinds kinds, int64_t cost, Charge& charge) {
  if (!account.account_verified) {
    return Refusal{403, "Verify the email or WhatsApp number on this account before a search, download, or merge."};
  }
  const int64_t available = balance(account.id);
  // A balance equal to the cost is enough: 5 credits pay for a cost of 5 and leave 0.
  if (available < cost) {
    return Refusal{402, "This needs " + std::to_string(cost) + " credits and the account has " +
                            std::to_string(available) + ". Buy more credits in the Play app."};
  }
  record(account.id, kinds.reserve, -cost);
  // The charge is filled only on success; after a refusal it keeps whatever the caller had in it.
  charge = Charge{account.id, kinds, cost, false};
  return std::nullopt;
}

void Ledger::commit(Charge& charge) {
  // A default Charge has no account and is ignored, as is one already settled. The flag is shared
  // with refund, so whichever is called first decides the outcome.
  if (charge.settled || charge.account_id.empty()) return;
  charge.settled = true;
  // The cost was taken at reserve time, so success is logged with a delta of 0.
  record(charge.account_id, charge.kinds.commit, 0);
}

void Ledger::refund(Charge& charge) {
  if (charge.settled || charge.account_id.empty()) return;
  charge.settled = true;
  record(charge.account_id, charge.kinds.refund, charge.cost);
}

void Ledger::set_balance(const std::string& account_id, int64_t balance) {
  // Going from 2545 to 100 records -2445. The explicit this-> is needed because the parameter
  // hides the method of the same name.
  record(account_id, "ADMIN_ADJUST", balance - this->balance(account_id));
}

Json Ledger::credits_json(const Account& account) const {
  Json history = Json::array();
  // A lookup with find leaves the map unchanged, so reading an unknown account gives an empty
  // history and balance 0 without creating a wallet.
  const auto it = wallets_.find(account.id);
  if (it != wallets_.end()) {
    for (const auto& entry : it->second.history) {
      history.push_back(Json{{"id", entry.id},
                             {"reason", entry.reason},
                             {"delta", entry.delta},
                             {"balanceAfter", entry.balance_after},
                             {"createdAt", entry.created_at}});
    }
  }
  return Json{{"ok", true},
              {"balance", balance(account.id)},
              {"costPerVideo", kCostPerVideo},
              {"costResearch", kCostResearch},
              {"costYoutubeResearch", kCostYoutubeResearch},
              {"accountVerified", account.account_verified},
              {"history", history}};
}

Json Ledger::purchases_json(const std::string& account_id) const {
  Json purchases = Json::array();
  const auto it = wallets_.find(account_id);
  if (it != wallets_.end()) {
    for (const auto& purchase : it->second.purchases) {
      Json row{{"id", purchase.id},
               {"plan", purchase.plan},
               {"statusLabel", purchase.status_label},
               {"provider", purchase.provider},
               {"credits", purchase.credits}};
      // The key is present even without an amount, with null as its value.
      row["amountUsd"] = purchase.amount_usd ? Json(*purchase.amount_usd) : Json(nullptr);
      purchases.push_back(std::move(row));
    }
  }
  return Json{{"ok", true}, {"purchases", purchases}};
}

}  // namespace devservice
