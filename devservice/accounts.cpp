/*
 * Keeps the demo accounts, their sessions and pending sign-in codes in the containers of one
 * AccountBook. A password or an accepted code identifies an account, start_session then maps a
 * random token to its id, and session_account follows that token back. Lookups hand out pointers
 * into accounts_, which stay good until reset replaces the contents. Nothing here locks, so
 * callers have to serialise access themselves.
 */
#include "accounts.h"

#include <cctype>

#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

constexpr auto kCodeLifetime = std::chrono::minutes(10);

// Both parts are normalised, so "+92" with "0300 1234567" gives "92:3001234567" however it was
// typed. The colon keeps 9 and 23 apart from 92 and 3.
std::string phone_key(std::string_view country, std::string_view national) {
  return phone_digits(country) + ":" + phone_digits(national);
}

// Country 92 and national 3001234567 give "+92 ••• •••4567". Fewer than four digits give an empty
// string, which also keeps the substr offset from wrapping below zero.
std::string masked_number(const Account& account) {
  if (account.whatsapp_national.size() < 4) return {};
  return "+" + account.whatsapp_country + " ••• •••" +
         account.whatsapp_national.substr(account.whatsapp_national.size() - 4);
}

std::string random_code() {
  // Six decimal digits from the system's generator; the modulo bias of 2^32 % 10^6 is negligible here.
  const uint32_t value = static_cast<uint32_t>(std::stoul(random_hex(4), nullptr, 16)) % 1000000;
  std::string digits = std::to_string(value);
  // value is below 1000000, so digits holds at most six characters and the subtraction cannot
  // wrap; 42 becomes "000042".
  return std::string(6 - digits.size(), '0') + digits;
}

}  // namespace

std::string phone_digits(std::string_view text) {
  std::string digits;
  for (unsigned char c : text) {
    // Zeros are dropped only while digits is still empty, so "0305" keeps its inner zero and gives
    // "305", and "000" gives an empty string.
    if (std::isdigit(c) && !(digits.empty() && c == '0')) digits.push_back(static_cast<char>(c));
  }
  return digits;
}

bool same_secret(std::string_view a, std::string_view b) {
  // Starting from 1 on unequal lengths matters because missing bytes are read as 0 below: without
  // it "a" would equal "a" followed by a zero byte.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

Json user_json(const Account& account, int64_t balance) {
  const std::string masked = masked_number(account);
  return Json{{"id", account.id},
              {"username", account.username},
              {"email", account.email},
              {"name", account.name},
              {"role", account.role},
              {"credits", balance},
              {"plan", account.plan},
              {"status", account.status},
              {"emailVerified", account.email_verified},
              {"accountVerified", account.account_verified},
              {"whatsappVerified", account.whatsapp_verified},
              {"whatsappMasked", masked.empty() ? Json(nullptr) : Json(masked)}};
}

AccountBook::AccountBook(std::string demo_password, std::string fixed_whatsapp_code)
    : demo_password_(std::move(demo_password)), fixed_whatsapp_code_(std::move(fixed_whatsapp_code)) {
  reset();
}

void AccountBook::reset() {
  Account demo;
  demo.id = "usr_demo";
  demo.username = "demo";
  demo.email = "demo@example.com";
  demo.name = "Demo Creator";
  demo.plan = "Pro";
  demo.email_verified = true;
  demo.account_verified = true;
  demo.whatsapp_verified = true;
  demo.whatsapp_country = "92";
  demo.whatsapp_national = "3001234567";
  demo.password = demo_password_;

  Account newbie;
  newbie.id = "usr_newbie";
  newbie.username = "newbie";
  newbie.email = "newbie@example.com";
  newbie.name = "New Member";
  newbie.plan = "Free";
  newbie.status = "pending";
  newbie.password = demo_password_;

  accounts_ = {demo, newbie};
  sessions_.clear();
  codes_.clear();
  last_whatsapp_.reset();
}

Account* AccountBook::find_by_id(std::string_view id) {
  for (auto& account : accounts_) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

Account* AccountBook::find_by_username(std::string_view username) {
  for (auto& account : accounts_) {
    if (account.username == username) return &account;
  }
  return nullptr;
}

Account* AccountBook::authenticate(std::string_view identifier, std::string_view password) {
  // Only the typed identifier and the stored e-mail are lowered; usernames are compared as stored,
  // so they have to be kept in lower case.
  const std::string wanted = quarn::ascii_lowered(trim(identifier));
  for (auto& account : accounts_) {
    if (wanted == account.username || wanted == quarn::ascii_lowered(account.email)) {
      return same_secret(password, account.password) ? &account : nullptr;
    }
  }
  return nullptr;
}

std::string AccountBook::start_session(const std::string& account_id) {
  std::string token = random_hex(32);
  sessions_[token] = account_id;
  return token;
}

Account* AccountBook::session_account(std::string_view token) {
  if (token.empty()) return nullptr;
  const auto it = sessions_.find(token);
  return it == sessions_.end() ? nullptr : find_by_id(it->second);
}

void AccountBook::end_session(std::string_view token) {
  const auto it = sessions_.find(token);
  if (it != sessions_.end()) sessions_.erase(it);
}

void AccountBook::end_other_sessions(const std::string& account_id, std::string_view keep_token) {
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second == account_id && entry.first != keep_token; });
}

SentWhatsApp AccountBook::send_code(std::string_view country_code, std::string_view national_number) {
  SentWhatsApp sent{phone_digits(country_code), phone_digits(national_number), {}};
  for (const auto& account : accounts_) {
    if (account.whatsapp_verified && account.whatsapp_country == sent.country_code &&
        account.whatsapp_national == sent.national_number) {
      sent.code = fixed_whatsapp_code_.empty() ? random_code() : fixed_whatsapp_code_;
      // A repeated send replaces the entry for this number, so the earlier one is forgotten and
      // the new one starts with ten minutes and five attempts.
      codes_[phone_key(country_code, national_number)] =
          PendingCode{sent.code, account.id, std::chrono::steady_clock::now() + kCodeLifetime};
      break;
    }
  }
  last_whatsapp_ = sent;
  return sent;
}

CodeCheck AccountBook::check_code(std::string_view country_code, std::string_view national_number,
                                  std::string_view code, std::string& account_id) {
  const auto it = codes_.find(phone_key(country_code, national_number));
  if (it == codes_.end()) return CodeCheck::expired;
  if (std::chrono::steady_clock::now() > it->second.expires) {
    codes_.erase(it);
    return CodeCheck::expired;
  }
  if (!same_secret(code, it->second.code)) {
    // Starting at 5, the fifth wrong code brings the count to 0 and removes the entry; that call
    // still answers wrong, and the next one answers expired.
    if (--it->second.attempts_left <= 0) codes_.erase(it);
    return CodeCheck::wrong;
  }
  account_id = it->second.account_id;
  // The id is copied out first because erase invalidates the entry; removing it makes an issued
  // code good for one sign-in.
  codes_.erase(it);
  return CodeCheck::accepted;
}

}  // namespace devservice
