// The Node program's environment is the process's, as the desktop program's is: HOME and
// XDG_DATA_HOME choose the data folder. (The toolchain would otherwise show the program a
// made-up one, with HOME=/home/web_user.)
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'])
    ENV[name] = undefined;
  Object.assign(ENV, process.env);
});
