#pragma once

#include "StockData.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TStockFunction;

// A value for the receiver: record index, the receiver's context, the value, record time.
using TFunctionValueEvent =
    std::function<void(int index, void* context, double value, rt::TDateTime time)>;
// Another store by its key; null when there is none.
using TFunctionDataRequireEvent =
    std::function<TStockData*(TStockFunction* sender, const QString& name)>;

// An indicator: reads one store over a window and hands each value to a receiver, or, with no
// context, to its own range accumulator.
class TStockFunction {
public:
    explicit TStockFunction(TStockData* store) : Store(store) {}
    virtual ~TStockFunction() = default;
    TStockFunction(const TStockFunction&) = delete;
    TStockFunction& operator=(const TStockFunction&) = delete;

    virtual bool GetIsTickOverride() const { return false; }
    virtual int GetTickCount() const { return 0; }
    virtual double GetTicks(int) const { return 0; }
    virtual int GetValueSetCount() const { return 1; }
    virtual bool GetIsAreaFunction() const { return false; }
    virtual int GetDrawingConvention(int) const { return 0; }
    virtual QString GetCurveName(int) const { return QString(); }
    virtual bool GetIsLabelFormatOverride() const { return false; }
    virtual void SetParam(const QString& text) { Param = text; }
    virtual void EnumFunctionValue(rt::TDateTime Start, rt::TDateTime End, void* Context) = 0;
    // The fixed range of a function drawn on a fixed scale; false for a computed one.
    virtual bool GetFixedRange(double& maximum, double& minimum) const {
        Q_UNUSED(maximum);
        Q_UNUSED(minimum);
        return false;
    }
    // The fixed range, or the range of the values over the window (answering false).
    virtual bool GetFunctionRange(rt::TDateTime Start, rt::TDateTime End, double& maximum,
                                  double& minimum);
    virtual QString FormatValue(double) const { return QString(); }

    void FunctionRangeHandler(rt::TDateTime Time, double Value, int Index, void* Context);

    double Maximum = 0;
    double Minimum = 0;
    TStockData* Store = nullptr;
    QString Param;
    TFunctionValueEvent OnValue;
    TFunctionDataRequireEvent OnDataRequire;

protected:
    // To the receiver with a context, to the range accumulator without one.
    void deliver(int index, void* context, double value, rt::TDateTime time) {
        if (context) {
            if (OnValue)
                OnValue(index, context, value, time);
        } else
            FunctionRangeHandler(time, value, index, context);
    }
    // The store's price format, for the functions that format their own labels.
    QString storeFormat(double value) const;
};

// The base of every indicator: a ring of the latest values.
class THistoricalRelatedFunction : public TStockFunction {
public:
    using TStockFunction::TStockFunction;

    void PushValue(double v);
    double GetFormerValue(int k) const;
    void SetBufferSize(int n);
    // Empties the ring; every slot reads 0 until written again.
    void ResetArray();
    // Sum of the Count values held.
    double ringSum() const {
        double s = 0;
        for (int i = 0; i < Count; ++i)
            s += Buffer[size_t(i)];
        return s;
    }

    std::vector<double> Buffer;
    int Count = 0;
    int Position = 0;
    int Capacity = 0;
};

// The indicator of a class name ("TMACDFunction"), or null for an unknown name.
std::unique_ptr<TStockFunction> CreateStockFunction(const QString& className, TStockData* store);
QStringList StockFunctionClassNames();
