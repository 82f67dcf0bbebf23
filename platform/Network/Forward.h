#pragma once
// The Network stand-in's classes, declared without their definitions.

class AFHTTPRequestSerializer;
class AFJSONRequestSerializer;
class AFHTTPResponseSerializer;
class AFJSONResponseSerializer;
class AFHTTPSessionManager;
class AFNetworkReachabilityManager;
