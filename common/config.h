#pragma once

// Addresses the program shows or opens; one place so a rebrand touches one file.
namespace folivane::config {
inline constexpr const char *kProductName = "Folivane";
inline constexpr const char *kSupportAddress = "support@folivane.example";
inline constexpr const char *kHomePageAddress = "https://folivane.example/";
// Settings location: application and section of the per-user store.
inline constexpr const char *kSettingsApplication = "Tarvel";
inline constexpr const char *kSettingsSection = "Folivane";
} // namespace folivane::config
