#pragma once

#include "settings/StrManager.h"

#include <QString>

// Names of the measurement model and words of the graph windows. Each class is one language section with one member per key,
// named after the key; a member holds its English default until a language file
// is loaded over it. Texts with placeholders are formats for FormatPrintf.

// Section "DataType" (43 texts): long and short names of the data-cell kinds.
class strDataType : public CStrSection
{
public:
    strDataType();
    ~strDataType() override;

    QString Undef;
    QString ShortUndef;
    QString Unknown;
    QString Wideband;
    QString ShortWideband;
    QString Env_Wideband;
    QString ShortEnv_Wideband;
    QString Manual;
    QString ShortManual;
    QString DC;
    QString ShortDC;
    QString Speed;
    QString ShortSpeed;
    QString SpeedProc;
    QString ShortSpeedProc;
    QString Spec;
    QString ShortSpec;
    QString Env_Spec;
    QString ShortEnv_Spec;
    QString Time;
    QString ShortTime;
    QString Env_Time;
    QString ShortEnv_Time;
    QString Orbit;
    QString ShortOrbit;
    QString Order;
    QString ShortOrder;
    QString Centerline;
    QString ShortCenterline;
    QString APS;
    QString ShortAPS;
    QString KRYL;
    QString ShortKRYL;
    QString SMAX;
    QString ShortSMAX;
    QString Record;
    QString ShortRecord;
    QString PhaseShift;
    QString ShortPhaseShift;
    QString Image;
    QString ShortImage;
    QString BinaryInput;
    QString ShortBinaryInput;
};

// Section "InstrumentType" (7 texts): names of the instrument types.
class strInstrType : public CStrSection
{
public:
    strInstrType();
    ~strInstrType() override;

    QString K8100_M;
    QString K6200;
    QString K6100_OLD;
    QString K6001;
    QString K2200;
    QString K6100_NEW;
    QString K2300;
};

// Section "ChannelSensors" (9 texts): measuring-point kinds and channel names.
class strChannelSensors : public CStrSection
{
public:
    strChannelSensors();
    ~strChannelSensors() override;

    QString Point_1D;
    QString Point_2D;
    QString Point_3D;
    QString Channel_1D;
    QString Channel_2D_A;
    QString Channel_2D_B;
    QString Channel_3D_X;
    QString Channel_3D_Y;
    QString Channel_3D_Z;
};

// Section "Units" (15 texts): axis and quantity words.
class strUnits : public CStrSection
{
public:
    strUnits();
    ~strUnits() override;

    QString Order;
    QString Time;
    QString Speed;
    QString SpeedShort;
    QString Frequency;
    QString Acceleration;
    QString Velocity;
    QString Displacem;
    QString Current;
    QString Voltage;
    QString Power;
    QString Press;
    QString Temp;
    QString xOrd;
    QString useFromGlobal;
};

// Section "Cursors" (23 texts): cursor-kind menus.
class strCursors : public CStrSection
{
public:
    strCursors();
    ~strCursors() override;

    QString Cursor;
    QString CursorType;
    QString None;
    QString Simple;
    QString Delta;
    QString DeltaMax;
    QString DeltaRMS;
    QString DeltaPP;
    QString Delta0P;
    QString Harmonic;
    QString SideBand;
    QString Periodic;
    QString Trend;
    QString Band;
    QString CursorStyle;
    QString CurStlNormal;
    QString CurStlSmall;
    QString CurStlCircle;
    QString CurStlCross;
    QString CurStlPlus;
    QString CurBehavior;
    QString CurBehavior_click;
    QString CurBehavior_move;
};

// Section "GridType" (4 texts): grid menus.
class strGridType : public CStrSection
{
public:
    strGridType();
    ~strGridType() override;

    QString Comlete;
    QString Horizontal;
    QString Vertical;
    QString None;
};

// Section "GraphViewType" (20 texts): graph-type menus.
class strGraphViewType : public CStrSection
{
public:
    strGraphViewType();
    ~strGraphViewType() override;

    QString Amplitude;
    QString Phase;
    QString AmplitudePhase;
    QString AmplitudeTrend;
    QString AmplitudeStacked;
    QString AmplitudeSpectrum;
    QString Waterfall;
    QString SignalA;
    QString SignalB;
    QString SignalAB;
    QString SignalX;
    QString SignalY;
    QString Orbit;
    QString OrbitAB;
    QString AmpPhsSpd_Time;
    QString AmpPhs_Time;
    QString AmpPhs_Speed;
    QString Amp_Speed;
    QString Polar;
    QString PhsDiffAmplFracCoher;
};

// Section "Labels" (17 texts): label commands and questions of the graph windows.
class strLabel : public CStrSection
{
public:
    strLabel();
    ~strLabel() override;

    QString AddLabel;
    QString AddLabelToCur;
    QString EditLabel;
    QString DeleteAllLbl;
    QString DisplayUser;
    QString DisplayGeneral;
    QString DisplayGear;
    QString DisplayBlade;
    QString DisplayBearing;
    QString DisplaySpeed;
    QString SaveAsUser;
    QString LinkToVal;
    QString LineBreakHlp;
    QString Msg_ReallyDelUsrLbl;
    QString Msg_UsrLblNoDisp_DispAndAdd;
    QString Msg_AddUSerLabelQ;
    QString Msg_NoDefCycleLabels;
};

// Section "PageItems" (9 texts): menus of items placed on a graph page.
class strPageItems : public CStrSection
{
public:
    strPageItems();
    ~strPageItems() override;

    QString Edit;
    QString Close;
    QString ActualTime;
    QString SetTime;
    QString Position;
    QString MoveToBack;
    QString MoveBackward;
    QString MoveForward;
    QString MoveToFront;
};

// The program's sections, constructed during static initialisation.
extern strDataType g_strDataType;
extern strInstrType g_strInstrType;
extern strChannelSensors g_strChannelSensors;
extern strUnits g_strUnits;
extern strCursors g_strCursors;
extern strGridType g_strGridType;
extern strGraphViewType g_strGraphViewType;
extern strLabel g_strLabel;
extern strPageItems g_strPageItems;
