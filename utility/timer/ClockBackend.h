#pragma once
// The wall clock behind the library's time stamps. The system clock in a run; tests install a
// fake one so that time stamps are known and repeatable.
namespace QuokilGames {

class ClockBackend {
  public:
    virtual ~ClockBackend() = default;
    // Seconds since 1970-01-01 00:00 UTC, with fractions.
    virtual double UtcSecondsSinceEpoch() const = 0;
};

class SystemClock : public ClockBackend {
  public:
    double UtcSecondsSinceEpoch() const override;
};

}  // namespace QuokilGames
