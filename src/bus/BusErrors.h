/// @file
/// The D-Bus error names the bridge answers with.
#pragma once

namespace PlexaUnified::Bus::BusErrors {

/// Standard names: no such object path, interface, method or property; arguments the member
/// cannot take; a write to a read-only property; a caller the bridge does not serve; too many
/// pending calls.
///@{
inline constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kUnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr const char* kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";
inline constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
///@}

/// The bridge's own names.
/// The service's plug-in could not be loaded, or it registered no service under the name.
inline constexpr const char* kServiceUnavailable = "org.plexa.Unified.Error.ServiceUnavailable";
/// The interpreter refused the request for a reason no standard name covers.
inline constexpr const char* kFailed = "org.plexa.Unified.Error.Failed";
/// Plug-in code threw; the message describes the exception.
inline constexpr const char* kPluginException = "org.plexa.Unified.Error.PluginException";
/// The result cannot be expressed in the member's D-Bus type (e.g. VOID where an int is declared).
inline constexpr const char* kUnrepresentable = "org.plexa.Unified.Error.Unrepresentable";

/// The bridge is stopping: the call was not run.
inline constexpr const char* kStopping = "org.plexa.Unified.Error.Stopping";

}  // namespace PlexaUnified::Bus::BusErrors
