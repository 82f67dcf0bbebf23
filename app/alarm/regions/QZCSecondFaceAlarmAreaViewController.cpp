/*
 * Supplies the shared area editor with the parameter names, title key and colours of its face
 * variant.
 */
#include "alarm/regions/QZCSecondFaceAlarmAreaViewController.h"

const QZCSecondAlarmAreaViewController::Kind& QZCSecondFaceAlarmAreaViewController::faceKind() {
    // A static object, so the returned reference stays valid after the call.
    static const Kind kind{"second_face_sense_area", "ivp_facercg_get_param", "ivp_facercg_set_param", "maxW", "maxH",
                           "stRect", true, "#FF6C70", "#FE8492"};
    return kind;
}
