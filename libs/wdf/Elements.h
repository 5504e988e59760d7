#pragma once

// The adapted one-ports: resistor, capacitors and the resistive voltage source. Each of them can
// be a leaf of a tree; none of them can be its root.

#include <wdf/Base.h>

namespace qlib::wdf
{
/** Resistor: reflects nothing. */
template <typename T = float>
class ResistorT final : public BaseWDF<T>
{
public:
    explicit ResistorT (T resistance) noexcept
    {
        this->setPortResistance (resistance);
    }

    /** A value equal to the current one changes nothing and propagates nothing. */
    void setResistanceValue (T newResistance) noexcept
    {
        if (newResistance == this->R)
            return;
        this->setPortResistance (newResistance);
        this->propagateImpedanceChange();
    }

    T getResistanceValue() const noexcept { return this->R; }

    void reset() noexcept { this->a = this->b = T (0); }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        this->b = T (0);
        return this->b;
    }
};

/** Capacitor discretised with the trapezoidal rule (bilinear transform): port resistance
    1 / (2 C fs); it reflects the wave that was incident one sample earlier. */
template <typename T = float>
class CapacitorT final : public BaseWDF<T>
{
public:
    explicit CapacitorT (T capacitance, T sampleRate = T (48000)) noexcept
        : C (capacitance),
          fs (sampleRate)
    {
        updatePortResistance();
    }

    /** Takes a new sample rate: the port resistance is recomputed and propagated, the state cleared. */
    void prepare (T sampleRate) noexcept
    {
        fs = sampleRate;
        updatePortResistance();
        this->propagateImpedanceChange();
        reset();
    }

    void reset() noexcept { this->a = this->b = z = T (0); }

    /** A value equal to the current one changes nothing and propagates nothing. */
    void setCapacitanceValue (T newCapacitance) noexcept
    {
        if (newCapacitance == C)
            return;
        C = newCapacitance;
        updatePortResistance();
        this->propagateImpedanceChange();
    }

    T getCapacitanceValue() const noexcept { return C; }
    T getSampleRate() const noexcept { return fs; }

    /** The port resistance of a capacitance at a sample rate, 1 / (2 C fs). */
    static T portResistanceOf (T capacitance, T sampleRate) noexcept { return T (1) / (T (2) * capacitance * sampleRate); }

    /** The state a sample leaves: the wave it received (reflected in the next sample) and the one
        it reflected. For code that runs a tree's arithmetic in locals and hands the states back. */
    void setWaves (T incidentWave, T reflectedWave) noexcept
    {
        incident (incidentWave);
        this->b = reflectedWave;
    }

    void incident (T x) noexcept
    {
        this->a = x;
        z = x;
    }

    T reflected() noexcept
    {
        this->b = z;
        return this->b;
    }

private:
    void updatePortResistance() noexcept { this->setPortResistance (portResistanceOf (C, fs)); }

    T C;
    T fs;
    T z = T (0);
};

/** Capacitor discretised with the alpha transform, s = (1 + alpha) fs (1 - 1/z) / (1 + alpha/z).
    alpha = 1 is the trapezoidal rule, alpha = 0 backward Euler; values in between damp the
    transform's behaviour near Nyquist. Port resistance 1 / ((1 + alpha) C fs); the reflected wave
    is (1 - alpha)/2 times the previous reflected wave plus (1 + alpha)/2 times the previous
    incident wave. */
template <typename T = float>
class CapacitorAlphaT final : public BaseWDF<T>
{
public:
    explicit CapacitorAlphaT (T capacitance, T sampleRate = T (48000), T alphaValue = T (1)) noexcept
        : C (capacitance),
          fs (sampleRate)
    {
        setAlphaCoefficients (alphaValue);
        updatePortResistance();
    }

    /** Takes a new sample rate: the port resistance is recomputed and propagated, the state cleared. */
    void prepare (T sampleRate) noexcept
    {
        fs = sampleRate;
        updatePortResistance();
        this->propagateImpedanceChange();
        reset();
    }

    void reset() noexcept { this->a = this->b = previousIncident = previousReflected = T (0); }

    void setCapacitanceValue (T newCapacitance) noexcept
    {
        if (newCapacitance == C)
            return;
        C = newCapacitance;
        updatePortResistance();
        this->propagateImpedanceChange();
    }

    void setAlpha (T newAlpha) noexcept
    {
        if (newAlpha == alpha)
            return;
        setAlphaCoefficients (newAlpha);
        updatePortResistance();
        this->propagateImpedanceChange();
    }

    T getCapacitanceValue() const noexcept { return C; }
    T getAlpha() const noexcept { return alpha; }
    T getSampleRate() const noexcept { return fs; }

    /** The weights of the previous reflected and incident waves in the next reflected wave. */
    T getReflectedCoefficient() const noexcept { return reflectedCoefficient; }
    T getIncidentCoefficient() const noexcept { return incidentCoefficient; }

    /** The state a sample leaves: the wave it received and the one it reflected. For code that
        runs a tree's arithmetic in locals and hands the states back. */
    void setWaves (T incidentWave, T reflectedWave) noexcept
    {
        this->a = previousIncident = incidentWave;
        this->b = previousReflected = reflectedWave;
    }

    void incident (T x) noexcept
    {
        this->a = x;
        previousIncident = x;
        previousReflected = this->b;
    }

    T reflected() noexcept
    {
        this->b = reflectedCoefficient * previousReflected + incidentCoefficient * previousIncident;
        return this->b;
    }

private:
    void setAlphaCoefficients (T newAlpha) noexcept
    {
        alpha = newAlpha;
        reflectedCoefficient = (T (1) - alpha) / T (2);
        incidentCoefficient = (T (1) + alpha) / T (2);
    }

    void updatePortResistance() noexcept { this->setPortResistance (T (1) / ((T (1) + alpha) * C * fs)); }

    T C;
    T fs;
    T alpha = T (1);
    T reflectedCoefficient = T (0);
    T incidentCoefficient = T (1);
    T previousIncident = T (0);
    T previousReflected = T (0);
};

/** Voltage source with a series resistance: reflects its source voltage.
    Its port voltage is v = Vs + R i, with i the current into its positive terminal. */
template <typename T = float>
class ResistiveVoltageSourceT final : public BaseWDF<T>
{
public:
    explicit ResistiveVoltageSourceT (T resistance = T (1.0e-9)) noexcept
    {
        this->setPortResistance (resistance);
    }

    void setResistanceValue (T newResistance) noexcept
    {
        if (newResistance == this->R)
            return;
        this->setPortResistance (newResistance);
        this->propagateImpedanceChange();
    }

    T getResistanceValue() const noexcept { return this->R; }

    void setVoltage (T newVoltage) noexcept { sourceVoltage = newVoltage; }
    T getVoltage() const noexcept { return sourceVoltage; }

    void reset() noexcept { this->a = this->b = T (0); }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        this->b = sourceVoltage;
        return this->b;
    }

private:
    T sourceVoltage = T (0);
};
} // namespace qlib::wdf
