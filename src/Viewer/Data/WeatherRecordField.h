#pragma once
// One observable text field of a weather record: the getter, the setter that notifies only on a
// change, and the signal, under the name the skins bind to.
#define TAVLO_WEATHER_FIELD(Name)                                                                            \
public:                                                                                                      \
    QString Name() const                                                                                     \
    {                                                                                                        \
        return _##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(const QString& value)                                                                     \
    {                                                                                                        \
        if (_##Name == value) return;                                                                        \
        _##Name = value;                                                                                     \
        emit Name##Changed();                                                                                \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    QString _##Name;
