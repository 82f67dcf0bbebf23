#pragma once
// The Foundation types that headers name without needing their definitions (in pointers, references and
// signatures), so that naming one does not include its header.

class NSBundle;
class NSCalendar;
class NSDateFormatter;
class NSDirectoryEnumerator;
struct NSError;
class NSNotification;
class NSNotificationCenter;
class NSObject;
class NSTimeZone;
class NSTimer;
class NSURL;
class NSURLConnection;
class NSURLRequest;
class NSURLResponse;
class NSUserDefaults;
class PlistValue;
